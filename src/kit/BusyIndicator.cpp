/*
 * Places a narrow bar between two equal stretches, which keep it in the middle of the height.
 */
#include "kit/BusyIndicator.h"

#include <QProgressBar>
#include <QVBoxLayout>

BusyIndicator::BusyIndicator(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *progress = new QProgressBar(this);
    // Minimum and maximum both 0 switch the bar to its busy animation.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    progress->setTextVisible(false);
    layout->addStretch(1);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

#include "moc_BusyIndicator.cpp"

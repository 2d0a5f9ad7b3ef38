#include "shell/TarselWindow.h"

#include <QCloseEvent>

TarselWindow::TarselWindow(const QString &autosaveName, QWidget *parent)
    : QMainWindow(parent)
    , m_autosaveName(autosaveName)
{
    setObjectName(autosaveName);
}

void TarselWindow::setRootView(QWidget *rootView, QWidget *wrapper)
{
    m_rootView = rootView;
    setCentralWidget(wrapper);
}

void TarselWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (isVisible())
        Q_EMIT frameChanged(this);
}

void TarselWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible())
        Q_EMIT frameChanged(this);
}

void TarselWindow::closeEvent(QCloseEvent *event)
{
    if (isVisible())
        Q_EMIT willClose(this);
    QMainWindow::closeEvent(event);
}

#include "moc_TarselWindow.cpp"

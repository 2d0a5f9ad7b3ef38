/*
 * Builds the whole box once in its constructor; there is no setter, so a changed value needs a new
 * box.
 */
#include "settings/AreaStatBox.h"

#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "settings/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AreaStatBox::AreaStatBox(const QString &label, qint64 value, const QString &icon, const QColor &color, QWidget *parent)
    : QWidget(parent)
{
    setMinimumWidth(60);
    // Gives assistive tools label and value as one text, for example "Tasks 5".
    setAccessibleName(label + QLatin1Char(' ') + QString::number(value));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    auto *symbol = new QLabel(this);
    // Rendered for the screen's pixel ratio at construction time, so the symbol is sharp on scaled
    // displays.
    symbol->setPixmap(SymbolIcon::pixmap(icon, color, 12, devicePixelRatioF()));
    auto *number = new QLabel(QString::number(value), this);
    number->setObjectName(QStringLiteral("statValue"));
    number->setFont(TextStyle::scaled(18, QFont::DemiBold));
    // Equal stretches on both sides keep symbol and number centred above the caption.
    row->addStretch(1);
    row->addWidget(symbol);
    row->addWidget(number);
    row->addStretch(1);
    column->addLayout(row);
    auto *caption = new SecondaryLabel(label, this);
    caption->setFont(TextStyle::caption());
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
}

#include "moc_AreaStatBox.cpp"

/*
 * Builds one centred figure, a tinted symbol and a value on one line with the label beneath. The
 * constructor lays everything out and leaves the value blank; setValue() fills it later. The value
 * is kept in its label alone, so value() reads back whatever that label shows.
 */
#include "areas/VelocityStat.h"

#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

VelocityStat::VelocityStat(const QString &label, const QString &icon, const QColor &color, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Made without a parent: addLayout() further down hands the row over to the column, which then
    // owns it.
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    // A stretch of equal weight at each end keeps the symbol and the value together in the middle.
    top->addStretch(1);
    auto *glyph = new QLabel(this);
    // Drawn for the pixel ratio the widget has while it is being built; nothing here draws it
    // again later.
    glyph->setPixmap(SymbolIcon::pixmap(icon, color, 12, devicePixelRatioF()));
    top->addWidget(glyph);
    // Empty until the dashboard's data gives the figure; the line keeps its
    // height meanwhile.
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("velocityValue"));
    m_value->setFont(TextStyle::scaled(17, QFont::Bold));
    m_value->setText(QStringLiteral("0"));
    // The height is measured while "0" stands in the final font, so this has to come after
    // setFont() and before clear().
    m_value->setMinimumHeight(m_value->sizeHint().height());
    m_value->clear();
    top->addWidget(m_value);
    top->addStretch(1);
    column->addLayout(top);
    auto *name = new QLabel(label, this);
    name->setAlignment(Qt::AlignCenter);
    name->setFont(TextStyle::scaled(12));
    name->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(name);
    setAccessibleName(label);
}

void VelocityStat::setValue(const QString &value)
{
    m_value->setText(value);
}

QString VelocityStat::value() const
{
    return m_value->text();
}

#include "moc_VelocityStat.cpp"

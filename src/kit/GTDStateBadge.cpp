/*
 * Paints a state's label on a rounded tint of the state's colour. The state text is the source of
 * both: label and colour are looked up from it on each call, so they follow a new state or theme
 * without being stored. sizeHint() measures the label in the same font that paintEvent() draws
 * with, and the two must stay in step or the text would not fit.
 */
#include "kit/GTDStateBadge.h"

#include "kit/Contrast.h"
#include "kit/GTDStateStyle.h"
#include "kit/ThemeAwareView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

GTDStateBadge::Metrics GTDStateBadge::metrics(BadgeSize size)
{
    switch (size) {
    case BadgeSize::Compact:
        return {8, 3, 1};
    case BadgeSize::Normal:
        return {9, 5, 2};
    case BadgeSize::Large:
        return {11, 8, 4};
    }
    return {9, 5, 2};
}

GTDStateBadge::GTDStateBadge(const QString &state, BadgeSize size, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString GTDStateBadge::state() const
{
    return m_state;
}

void GTDStateBadge::setState(const QString &state)
{
    m_state = state;
    // A new state can have a longer or shorter label, so the layout has to ask for the size again;
    // a repaint alone would keep the old width.
    updateGeometry();
    update();
}

GTDStateBadge::BadgeSize GTDStateBadge::badgeSize() const
{
    return m_size;
}

QString GTDStateBadge::text() const
{
    return GTDStateStyle::localizedStateName(GTDStateStyle::forState(m_state).label);
}

QColor GTDStateBadge::color() const
{
    return GTDStateStyle::forState(m_state).color(ThemeAwareView::themeFor(this));
}

QFont GTDStateBadge::badgeFont() const
{
    QFont f = font();
    f.setPointSizeF(metrics(m_size).fontSize);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize GTDStateBadge::sizeHint() const
{
    const Metrics m = metrics(m_size);
    const QFontMetricsF fm(badgeFont());
    // Padding counts on both sides: at Normal size a label 30 wide and 12 high gives 40 by 16. The
    // lower bound of one pixel keeps the size from being empty.
    return QSizeF(fm.horizontalAdvance(text()) + 2 * m.horizontalPadding, fm.height() + 2 * m.verticalPadding)
        .toSize()
        .expandedTo(QSize(1, 1));
}

QSize GTDStateBadge::minimumSizeHint() const
{
    // Equal to the preferred size, so a layout does not squeeze the label.
    return sizeHint();
}

void GTDStateBadge::paintEvent(QPaintEvent *)
{
    const QColor c = color();
    QColor fill = c;
    // Scales the colour's own opacity instead of replacing it: a colour at 0.6 gives a fill at
    // 0.12.
    fill.setAlphaF(c.alphaF() * 0.2);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(outline, fill);
    painter.setFont(badgeFont());
    // The state's colour, darkened or lightened where it would not read on
    // its own tint (a light green DONE on white).
    const QColor surface = Contrast::over(fill, ThemeAwareView::themeFor(this).background());
    painter.setPen(Contrast::readable(c, surface));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

#include "moc_GTDStateBadge.cpp"

/*
 * Draws a task's state as a rounded pill, with the full state colour for the text and a faint tint
 * of it for the fill. paint() takes its rectangle from size(), and both use badgeFont() and
 * text(), so the measured pill fits the drawn name.
 */
#include "review/StateBadge.h"

#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
QFont badgeFont()
{
    QFont font = TextStyle::caption2();
    font.setWeight(QFont::Medium);
    return font;
}
} // namespace

QColor StateBadge::color(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return NamedColor::yellow();
    if (state == QLatin1String("TODO"))
        return NamedColor::blue();
    if (state == QLatin1String("WAITING"))
        return NamedColor::orange();
    if (state == QLatin1String("DONE"))
        return NamedColor::green();
    return NamedColor::secondary();
}

QString StateBadge::text(const QString &state)
{
    return GTDStateStyle::localizedStateName(state);
}

QSize StateBadge::size(const QString &state)
{
    const QFontMetrics metrics(badgeFont());
    // The padding is 6 pixels left and right and 2 above and below: a name 40 wide and 14 high
    // gives a pill of 52 by 18.
    return QSize(metrics.horizontalAdvance(text(state)) + 12, metrics.height() + 4);
}

QRect StateBadge::paint(QPainter *painter, int right, int centreY, const QString &state)
{
    const QSize pill = size(state);
    // `right` is the first pixel past the pill: at 300, a pill 52 wide covers 248 to 299.
    const QRect rect(right - pill.width(), centreY - pill.height() / 2, pill.width(), pill.height());
    QColor fill = color(state);
    fill.setAlphaF(0.2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect, 4, 4);
    painter->setFont(badgeFont());
    painter->setPen(color(state));
    painter->drawText(rect, Qt::AlignCenter, text(state));
    painter->restore();
    return rect;
}

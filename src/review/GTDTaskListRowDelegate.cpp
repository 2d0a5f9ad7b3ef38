/*
 * Paints a task row from its two ends inwards. The state symbol fixes where the text starts, and
 * the state pill, then the star if the task is in focus, fix where it must stop. The title and the
 * caption under it are then fitted into what is left between them.
 */
#include "review/GTDTaskListRowDelegate.h"

#include "kit/AreaLabel.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "review/StateBadge.h"

#include <QPainter>

QString GTDTaskListRowDelegate::stateIcon(const QString &state)
{
    // The review lists draw NEXT as a bare bolt and a project as a circle.
    return GTDStateStyle::stateSymbol(state, {{QLatin1StringView("NEXT"), QLatin1StringView("bolt.fill")},
                                              {QLatin1StringView("PROJECT"), QLatin1StringView("circle")}});
}

QColor GTDTaskListRowDelegate::stateColor(const QString &state)
{
    return StateBadge::color(state);
}

// The 12 equals the 6 above and the 6 below that paint() takes off the row.
QSize GTDTaskListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return twoLineSizeHint(option, 12);
}

void GTDTaskListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto task = taskAt(index);
    if (!task)
        return;
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    paintHover(painter, option, 6);
    const QRect inner = option.rect.adjusted(8, 6, -8, -6);
    // The star's pixmap is asked for at the device's pixel ratio so that it stays sharp on a
    // high-density screen.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    const int left = paintLeadingSymbol(painter, inner, stateIcon(task->state), stateColor(task->state));
    // `right` is the limit for the text and moves left with each item. With the pill starting at
    // 300 it is 288; a star then covers 276 to 287 and leaves 264, a gap of 12 before it.
    int right = StateBadge::paint(painter, inner.right(), inner.center().y(), task->state).left() - 12;
    if (task->isFocus) {
        painter->drawPixmap(QRect(right - 12, inner.center().y() - 6, 12, 12),
                            SymbolIcon::pixmap(QStringLiteral("star.fill"), NamedColor::yellow(), 12, dpr));
        right -= 12 + 12;
    }
    const int y = paintTitle(painter, theme, left, inner.top(), right, task->title);
    int x = left;
    if (!task->project.isEmpty())
        x = paintCaptionPart(painter, x, y, right, task->project, NamedColor::purple());
    // The area follows the project on the same line, and is left out when the project has used up
    // the width.
    if (const QString area = AreaLabel::shown(task->areaId, task->area); !area.isEmpty() && x < right)
        paintCaptionPart(painter, x, y, right, area, theme.textSecondary());
    painter->restore();
}

#include "moc_GTDTaskListRowDelegate.cpp"

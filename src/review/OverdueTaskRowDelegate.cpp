/*
 * Paints an overdue task from the outside in: the flame fixes the left edge of the text and the
 * state pill its right edge, then title and caption go between them. The shared painting steps
 * come from the base class.
 */
#include "review/OverdueTaskRowDelegate.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "review/StateBadge.h"

#include <QPainter>

qint64 OverdueTaskRowDelegate::daysOverdue(const TaskItem &task, const QDateTime &now)
{
    if (!task.deadline)
        return 0;
    // Whole-number division drops the remainder towards zero: 47 hours late is 169200 / 86400 = 1,
    // and a deadline 12 hours ahead gives 0.
    return task.deadline->secsTo(now) / 86400;
}

QString OverdueTaskRowDelegate::overdueText(qint64 days)
{
    return L::format(QStringLiteral("lists.daysOverdue"), {days});
}

QSize OverdueTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return twoLineSizeHint(option, 8);
}

void OverdueTaskRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto task = taskAt(index);
    if (!task)
        return;
    const Theme &theme = ThemeAwareView::themeFor(option.widget);
    const QRect inner = option.rect.adjusted(0, 4, 0, -4);
    painter->save();
    const int left = paintLeadingSymbol(painter, inner, QStringLiteral("flame.fill"), NamedColor::red());
    // The pill is painted first because its width sets where the text must end, 12 pixels before
    // it.
    const int right = StateBadge::paint(painter, inner.right(), inner.center().y(), task->state).left() - 12;
    const int y = paintTitle(painter, theme, left, inner.top(), right, task->title);
    const QString overdue = overdueText(daysOverdue(*task, QDateTime::currentDateTime()));
    const int x = paintCaptionPart(painter, left, y, right, overdue, NamedColor::red());
    // The project is left out when the overdue text has used up the line.
    if (!task->project.isEmpty() && x < right)
        paintCaptionPart(painter, x, y, right, task->project, theme.textSecondary());
    painter->restore();
}

#include "moc_OverdueTaskRowDelegate.cpp"

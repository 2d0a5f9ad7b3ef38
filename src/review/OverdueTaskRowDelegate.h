#pragma once

#include "review/TaskListRowDelegate.h"

#include <QDateTime>

// An overdue row: a red flame, the title over "n days overdue" (red) and the
// project, and the state pill.
class OverdueTaskRowDelegate : public TaskListRowDelegate
{
    Q_OBJECT
public:
    using TaskListRowDelegate::TaskListRowDelegate;

    // Whole days from the deadline to `now` (30 hours give 1); 0 without a
    // deadline, 0 or less for a deadline still ahead.
    static qint64 daysOverdue(const TaskItem &task, const QDateTime &now);
    static QString overdueText(qint64 days);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

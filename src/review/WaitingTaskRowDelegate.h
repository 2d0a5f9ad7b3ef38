#pragma once

#include "review/TaskListRowDelegate.h"

// A waiting-for row: an orange clock, the title over the project (purple)
// and the deadline (red once it has passed). Its menu adds "Build Project
// from Task".
class WaitingTaskRowDelegate : public TaskListRowDelegate
{
    Q_OBJECT
public:
    using TaskListRowDelegate::TaskListRowDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool offersBuildProject() const override { return true; }
};

#pragma once

#include "data/TaskItem.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QMenu;

// What the task rows of the lists share: the row's task from a source the
// view gives, a hover background, and the shared task context menu on a
// right click. The menu offers no complete toggle, no scheduler and no
// moves (the rows have no callbacks or lists for them); "Build Project from
// Task" only where a row offers it. After a change the menu sends, the
// row's onRefresh runs.
class TaskListRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Source = std::function<std::optional<TaskItem>(const QModelIndex &index)>;
    TaskListRowDelegate(Source source, std::function<void()> onRefresh, QObject *parent = nullptr);

    // The row's menu for a task, as a child of `owner`; the caller shows it.
    QMenu *menuFor(const TaskItem &task, QWidget *owner) const;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    virtual bool offersBuildProject() const { return false; }
    std::optional<TaskItem> taskAt(const QModelIndex &index) const;
    // The rounded hover background.
    static void paintHover(QPainter *painter, const QStyleOptionViewItem &option, int radius);

private:
    Source m_source;
    std::function<void()> m_onRefresh;
};

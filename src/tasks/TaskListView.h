#pragma once

#include "data/TaskItem.h"

#include <QListView>
#include <QPoint>

class TaskListDelegate;
class TaskListModel;
class TasksController;

// The tasks screen's list: one list view over the grouped rows, painted by
// TaskListDelegate. A click on a header folds or unfolds its group; a click
// on a task makes it the current task and asks for its editor (with Ctrl it
// adds or removes the task from the multi-selection instead); a click on the
// state icon completes or reopens the task; right-click opens the task
// menu. A task dragged onto another row of this process is placed after it
// in halvornd's order.
class TaskListView : public QListView
{
    Q_OBJECT
public:
    TaskListView(TasksController *controller, QWidget *parent = nullptr);

    TaskListModel *listModel() const { return m_model; }
    // Rebuilds the rows from the controller's groups.
    void reload();
    void scrollToTask(const QString &taskId);
    int dropTargetRow() const { return m_dropRow; }
    // The reorder a drop of this text on the row sends, as
    // (task id, after task id, project id); none for a drop that sends
    // nothing (a text without two pieces, a task dropped on itself).
    struct Reorder {
        QString taskId;
        QString afterTaskId;
        QString projectId;
    };
    std::optional<Reorder> reorderForDrop(const QString &dragText, int row) const;

Q_SIGNALS:
    // A click on a task's row (not its state icon): the task is the cursor
    // and its editor is wanted.
    void taskClicked(const TaskItem &task);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setDropRow(int row);

    TasksController *m_controller;
    TaskListModel *m_model;
    TaskListDelegate *m_delegate;
    QPoint m_pressPos;
    int m_pressRow = -1;
    int m_dropRow = -1;
};

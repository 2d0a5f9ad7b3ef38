#pragma once

#include "data/TaskItem.h"
#include "kit/KanbanColumn.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class KanbanBoardView;
class TasksController;
#include "kit/WaitingDelegateSheet.h"

// The tasks screen's board: the visible tasks without DONE ones, in the
// columns TODO, NEXT, WAITING and SOMEDAY. Dropping a card on a column
// changes the task's state through GTDOps; a drop on WAITING first asks who
// and what the task waits for and stores the answers as WAITING_FOR and
// WAITING_REASON.
class TasksKanbanBoard : public QWidget
{
    Q_OBJECT
public:
    explicit TasksKanbanBoard(TasksController *controller, QWidget *parent = nullptr);

    KanbanBoardView *board() const { return m_board; }
    void reload();
    void updateSelection();
    // Brings the task's card into view: its column across, the card down.
    void scrollToTask(const QString &taskId);

    void handleStateDrop(const QString &taskId, const QString &newState);
    void completeWaitingTransition(const QString &taskId, const std::optional<QString> &delegate,
                                   const std::optional<QString> &description);
    WaitingDelegateSheet *waitingSheet() const { return m_sheet; }
    std::optional<QString> pendingWaitingTaskId() const { return m_pendingWaitingTaskId; }

Q_SIGNALS:
    // After the board's writes finished (the owner reloads on its own).
    void stateChangeFinished(bool success);
    // A click on a card: the task is the cursor and its editor is wanted.
    void taskClicked(const TaskItem &task);

private:
    TasksController *m_controller;
    KanbanBoardView *m_board;
    std::optional<QString> m_pendingWaitingTaskId;
    QString m_pendingWaitingTaskTitle;
    QPointer<WaitingDelegateSheet> m_sheet;
};

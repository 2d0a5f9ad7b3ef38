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
    // Puts the controller's visible tasks on the board. The cards are
    // sorted into the columns and measured in the background (a large tree
    // gives tens of thousands): the board shows the cards it has until the
    // new ones are put in place at once, and only the newest reload's
    // cards are.
    void reload();
    // A reload's cards are on their way.
    bool isBuilding() const { return m_building; }
    // Cards of loaded tasks are in place (until then every column would
    // read as empty).
    bool showsLoadedCards() const { return m_cardsLoaded; }
    // The cards in place are those of the controller's lists now in place,
    // worked out from loaded tasks, and no newer reload is under way.
    bool holdsCurrentCards() const;
    // Reloads whose cards were put in place (tests wait on it).
    quint64 cardsInstalled() const { return m_cardsInstalled; }
    void updateSelection();
    // Brings the task's card into view: its column across, the card down;
    // while cards are on their way, once they are in place.
    void scrollToTask(const QString &taskId);

    void handleStateDrop(const QString &taskId, const QString &newState);
    void completeWaitingTransition(const QString &taskId, const std::optional<QString> &delegate,
                                   const std::optional<QString> &description);
    WaitingDelegateSheet *waitingSheet() const { return m_sheet; }
    std::optional<QString> pendingWaitingTaskId() const { return m_pendingWaitingTaskId; }

Q_SIGNALS:
    // A reload's cards are in place in every column.
    void cardsInPlace();
    // After the board's writes finished (the owner reloads on its own).
    void stateChangeFinished(bool success);
    // A click on a card: the task is the cursor and its editor is wanted.
    void taskClicked(const TaskItem &task);

private:
    void showCard(const QString &taskId);

    TasksController *m_controller;
    KanbanBoardView *m_board;
    std::optional<QString> m_pendingWaitingTaskId;
    QString m_pendingWaitingTaskTitle;
    QPointer<WaitingDelegateSheet> m_sheet;
    quint64 m_generation = 0;
    quint64 m_cardsInstalled = 0;
    bool m_building = false;
    bool m_cardsLoaded = false;
    // The controller's lists (listsInstalled) the cards in place came from.
    quint64 m_cardsOfLists = 0;
    std::optional<QString> m_pendingScroll;
};

#pragma once

#include "kit/KanbanColumn.h"
#include "projects/ProjectTask.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class KanbanBoardView;
class QHBoxLayout;
class QMenu;
class QToolButton;
class QVBoxLayout;
#include "kit/WaitingDelegateSheet.h"

// A project's tasks in state columns. A control bar shows or hides each
// column (with its task count) and resets the layout, which all project
// boards share ("kanban.visibleColumns", "kanban.columnOrder"). Dropping a
// card of this process on a column moves the task to that state through
// GTDOps (DONE completes it; WAITING first asks who and what it waits for);
// a card's click opens the task editor and its menu edits, completes,
// re-states, schedules, focuses, archives or deletes the task (a delete
// asks first). After a successful change the owner's refresh runs.
class ProjectKanbanBoard : public QWidget
{
    Q_OBJECT
public:
    ProjectKanbanBoard(const QString &projectId, const QString &areaId, std::function<void()> onRefresh,
                       QWidget *parent = nullptr);

    void setTasks(const QList<ProjectTask> &tasks);
    const QList<ProjectTask> &tasks() const { return m_tasks; }
    KanbanBoardView *board() const { return m_board; }
    QList<KanbanColumn> shownColumns() const;
    QToolButton *columnToggle(KanbanColumn column) const;
    QToolButton *resetButton() const { return m_reset; }

    void toggleColumnVisibility(KanbanColumn column);
    void resetLayout();
    void moveColumn(KanbanColumn source, KanbanColumn target);
    void handleStateDrop(const QString &taskId, const QString &newState);
    void completeWaitingTransition(const QString &taskId, const std::optional<QString> &delegate,
                                   const std::optional<QString> &description);
    void toggleTaskComplete(const ProjectTask &task);
    // The card's context menu (owned by the board, deleted when closed).
    QMenu *cardMenu(const ProjectTask &task);
    WaitingDelegateSheet *waitingSheet() const { return m_sheet; }
    std::optional<QString> pendingWaitingTaskId() const { return m_pendingWaitingTaskId; }

    // Asked before a hard delete from a card's menu; true goes ahead. The
    // default shows a question box.
    std::function<bool(const ProjectTask &task)> confirmDelete;

    static constexpr const char *columnMimeType = "application/x-tarsel-kanban-column";
    // The column being dragged (dimmed until a column drop is applied).
    std::optional<KanbanColumn> draggedColumn() const { return m_draggedColumn; }
    // What a column drop does: the dragged text names a column other than
    // the target, which then moves there; false for anything else.
    bool dropColumn(const QString &dragText, KanbanColumn target);
    // The column a dragged column hovers over, ringed; none clears the ring.
    void setColumnTarget(std::optional<KanbanColumn> target);
    std::optional<KanbanColumn> columnTarget() const { return m_columnTarget; }

Q_SIGNALS:
    // After a change was sent (success tells whether halvornd took it).
    void changeFinished(bool success);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildBoard();
    std::optional<KanbanColumn> columnOf(QObject *watched) const;
    void updateToggles();
    void runWrite(std::function<bool()> write, bool refreshAlways = false);
    std::optional<ProjectTask> taskById(const QString &taskId) const;

    QString m_projectId;
    QString m_areaId;
    std::function<void()> m_onRefresh;
    QList<ProjectTask> m_tasks;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_toggleRow;
    QList<QToolButton *> m_toggles;
    QToolButton *m_reset;
    KanbanBoardView *m_board = nullptr;
    std::optional<QString> m_pendingWaitingTaskId;
    QString m_pendingWaitingTaskTitle;
    QPointer<WaitingDelegateSheet> m_sheet;
    std::optional<KanbanColumn> m_draggedColumn;
    std::optional<KanbanColumn> m_pressedColumn;
    std::optional<KanbanColumn> m_columnTarget;
    QPoint m_pressPos;
};

#pragma once

#include "data/TaskItem.h"
#include "data/TasksViewMode.h"
#include "kit/KanbanColumn.h"
#include "kit/KeybindingAction.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskListQuery.h"
#include "tasks/TaskListWorker.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class TasksViewModel;

// The tasks screen without its widgets: filters, sort, the cursor and the
// multi-selection, folded groups and the view mode, the lists they derive,
// and every command the keys, menus and toolbars give. The lists are worked
// out again only when the data or a filter changes.
//
// The keys walk the tasks in the order the user sees them
// (`displayedTasks`): in the list group by group, skipping folded groups;
// on the board column by column. Moves, ranges, counted deletes and yanks
// all count rows in that order, so "3dd" takes the row under the cursor and
// the two below it on screen, never a task in a folded group or off the
// board. The cursor's task (`selectedTask`) is likewise one the user sees.
//
// Bulk actions act only on selected tasks the user can see: a filter change
// drops hidden tasks from the multi-selection, and the selected tasks are
// always taken among the visible ones. Every deletion asks `confirmDelete`
// first (the screen shows a dialog); without an answer of true nothing is
// deleted. Main thread only.
//
// The visible tasks, their groups and the counts beside them are worked out
// in the background after every change of the data, a filter or the sort,
// and put in place on the GUI thread when they are still current;
// listChanged follows then. Asked for before that, the lists are worked out
// at once; what the screen shows on its own (the counts, how many tasks are
// displayed, the multi-selection's pruning) never waits for them, so a large
// list never holds the window.
class TasksController : public QObject
{
    Q_OBJECT
public:
    explicit TasksController(TasksViewModel *viewModel, QObject *parent = nullptr);
    ~TasksController() override;

    TasksViewModel *viewModel() const { return m_viewModel; }

    const TaskFilterState &filter() const { return m_filter; }
    void setSearchText(const QString &text);
    void setStateFilter(const QString &state);
    void setAreaFilter(const QString &areaId);
    void setFocusFilter(bool on);
    void setTodayFilter(bool on);
    void setOverdueFilter(bool on);
    void setSortBy(TaskSortOption option);
    void setEnabledReminderLists(const QSet<QString> &lists);

    TasksViewMode viewMode() const { return m_viewMode; }
    // Switches and stores the mode.
    void setViewMode(TasksViewMode mode);

    std::optional<QString> selectedTaskId() const { return m_selectedTaskId; }
    void setSelectedTaskId(const std::optional<QString> &taskId);
    const QSet<QString> &selectedTaskIds() const { return m_selectedTaskIds; }
    void setSelectedTaskIds(const QSet<QString> &ids);

    const QSet<QString> &collapsedGroups() const { return m_collapsedGroups; }
    void toggleGroup(const QString &key);
    // Of the groups on screen: while new lists are being worked out, those
    // shown until they come (asked on every filter change, it never waits).
    bool allGroupsCollapsed() const;
    void toggleAllGroups();

    // The board's columns, left to right.
    static const QList<KanbanColumn> &boardColumns();

    // The lists name records of the view model's task list (not copies).
    const TaskRefList &filteredAndSortedTasks() const;
    const QList<TaskGroup> &groupedTasks() const;
    // The visible tasks in on-screen order for the current view mode.
    const TaskRefList &displayedTasks() const;
    // How many tasks `displayedTasks` holds, without building it; while new
    // lists are being worked out, of those shown until they come.
    qsizetype displayedCount() const;
    // The counts of the lists on screen; while new lists are being worked
    // out, those shown until they come.
    const TaskListCounts &listCounts() const;
    // The board's order worked out in the background from `from`, the
    // visible tasks it was given: taken as the displayed tasks when those
    // are still the visible tasks and the board is shown.
    void adoptBoardOrder(const TaskRefList &from, TaskRefList order);
    // The displayed task under the cursor.
    std::optional<TaskItem> selectedTask() const;
    // The selected tasks that are visible, in halvornd's order.
    QList<TaskItem> selectedTasks() const;

    // Where the lists are worked out (the global pool unless set).
    void setBackgroundRunner(TaskListWorker::BackgroundRunner runner) { m_worker.setBackgroundRunner(std::move(runner)); }
    // Lists worked out in the background and put in place (tests wait on it).
    quint64 listsInstalled() const { return m_listsInstalled; }
    // New lists are being worked out; listChanged follows once they are in place.
    bool isWorkingOutLists() const { return m_worker.isPending(); }
    // Whether the lists in place were worked out from loaded data: until
    // then the page has nothing true to show and shows that it loads.
    bool showsLoadedData() const { return m_showsLoadedData; }

    // Asked before any deletion with the tasks about to go.
    std::function<bool(const QList<TaskItem> &tasks)> confirmDelete;
    // The action menu's Schedule (s) and Deadline (d): the screen opens the
    // scheduling popover, on the deadline for the second.
    std::function<void(const TaskItem &task, bool onDeadline)> openScheduler;
    // The action menu's Refile (r): the screen offers the projects and areas
    // to move the task to.
    std::function<void(const TaskItem &task)> openMoveChoice;

    void handleKeybindingAction(const KeybindingAction &action);
    void moveSelection(qint64 delta);
    void moveToTop();
    void moveToBottom();
    void extendSelection(qint64 delta);
    void deleteWithCount(qint64 count);
    void deleteSelectedTasks();
    // The Delete key: the multi-selection, else the cursor's task.
    void deleteCurrent();
    void yankWithCount(qint64 count);
    void pasteFromClipboard();
    void completeSelected();
    void archiveSelected();
    void toggleFocusSelected();
    void showActionMenu();
    void editSelected();
    void selectAll();
    void clearSelection();
    void changeStateForSelected(const QString &state);
    void toggleFocusForSelected();
    // None takes the tasks out of their projects.
    void moveSelectedToProject(const std::optional<QString> &projectId);

    // The pieces a pasted text gives: split at every line break, empty
    // pieces dropped, the rest untrimmed.
    static QStringList pasteLines(const QString &text);

Q_SIGNALS:
    // The visible tasks, groups or folding changed.
    void listChanged();
    void selectionChanged();
    void filterChanged();
    void viewModeChanged(TasksViewMode mode);
    void editRequested(const TaskItem &task);

private:
    // The commands are carried out by TasksControllerActions.
    friend class TasksControllerActions;

    void invalidate();
    // Works the lists out in the background for the current data and filters.
    void startListWork();
    void installLists(TaskRefList visible, QList<TaskGroup> groups, TaskListCounts counts);
    // Of the tasks with these ids, those the filters let through (without
    // working out the lists).
    QList<TaskItem> visibleAmong(const QSet<QString> &ids) const;
    void filterDidChange();
    void pruneSelection();
    // The cursor's index in `displayedTasks`, -1 when it shows no task.
    int cursorIndex() const;
    // For a cursor inside a folded group: how many displayed tasks come
    // before that group (where its rows would be); -1 otherwise.
    int foldedCursorSlot() const;

    TasksViewModel *m_viewModel;
    TaskFilterState m_filter;
    TasksViewMode m_viewMode = TasksViewMode::list;
    std::optional<QString> m_selectedTaskId;
    QSet<QString> m_selectedTaskIds;
    QSet<QString> m_collapsedGroups;

    mutable bool m_dirty = true;
    mutable bool m_groupsDirty = true;
    mutable bool m_displayDirty = true;
    mutable TaskRefList m_visible;
    mutable QList<TaskGroup> m_groups;
    mutable TaskRefList m_displayed;
    mutable TaskListCounts m_counts;
    // Where in the loaded list each selected task was last found: a list
    // loaded again, or with a focus flipped, mostly keeps its order, so the
    // selection is checked without a walk of 100,000 records.
    mutable QHash<QString, qsizetype> m_selectedAt;
    TaskListWorker m_worker{this};
    quint64 m_listsInstalled = 0;
    bool m_showsLoadedData = false;
};

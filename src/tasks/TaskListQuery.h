#pragma once

#include "data/ProjectOption.h"
#include "data/TaskItem.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskSortOption.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// What narrows and orders the tasks screen's list.
struct TaskFilterState {
    QString searchText;
    QString stateFilter = QStringLiteral("All");
    QString areaFilter = QStringLiteral("All");
    bool focusFilter = false;
    bool todayFilter = false;
    bool overdueFilter = false;
    // Titles of the reminder lists whose mirrored tasks may show.
    QSet<QString> enabledReminderLists;
    TaskSortOption sortBy = TaskSortOption::state;

    bool operator==(const TaskFilterState &) const = default;
};

// The figures the tasks screen shows beside its list: how many tasks pass
// the filters out of all, and how many of all are in focus, NEXT or WAITING.
struct TaskListCounts {
    qsizetype shown = 0;
    qsizetype total = 0;
    int focus = 0;
    int next = 0;
    int waiting = 0;

    bool operator==(const TaskListCounts &) const = default;
};

// The tasks screen's derived lists: the visible tasks in sorted order, and
// those tasks grouped by project or file.
class TaskListQuery
{
public:
    static bool passes(const TaskItem &task, const TaskFilterState &filter, const QDateTime &startOfToday,
                       const QDateTime &startOfTomorrow);
    // The tasks that pass every filter, sorted stably by the sort option.
    static QList<TaskItem> filteredAndSorted(const QList<TaskItem> &tasks, const TaskFilterState &filter,
                                             const QDateTime &now = QDateTime::currentDateTime());
    // The same, as pointers into `tasks`.
    static QList<const TaskItem *> filteredAndSortedOrder(const QList<TaskItem> &tasks, const TaskFilterState &filter,
                                                          const QDateTime &now);
    // The same, as records of `tasks` (not copies).
    static TaskRefList filteredAndSortedRecords(const QList<TaskItem> &tasks, const TaskFilterState &filter,
                                                const QDateTime &now = QDateTime::currentDateTime());
    static QString groupKey(const TaskItem &task);
    // Project groups (by name, locale-aware) before file groups (by name);
    // inside a group the tasks keep the given order. Equal names fall back
    // to the key.
    static QList<TaskGroup> grouped(const TaskRefList &sortedTasks, const QList<ProjectOption> &projects);
    // The same over pointers to the sorted tasks, records of `tasks`: the
    // groups hold those records (the list is kept with them), not copies.
    // With `threads` above one, a large list (tens of thousands of tasks) is
    // sorted into its groups by up to that many threads at once, this one
    // among them (for work in the background; the groups are the same).
    static QList<TaskGroup> groupedOrder(const QList<TaskItem> &tasks, const QList<const TaskItem *> &sortedTasks,
                                         const QList<ProjectOption> &projects, int threads = 1);
    // The visible tasks in the order the list shows them: group by group, in
    // each group's order; a folded group shows none of its tasks.
    static TaskRefList listOrder(const QList<TaskGroup> &groups, const QSet<QString> &collapsed);
    // The visible tasks in the order the board shows them: column by column
    // (a column holds the tasks whose state is its keyword exactly), each in
    // the sorted order. Tasks of no column are not on the board.
    static TaskRefList boardOrder(const TaskRefList &sortedTasks, const QStringList &columnStates);
    // The states a group header counts, in the order of TaskGroup::openCounts.
    static const QStringList &openStates();
    // The counts of all tasks with `shown` of them passing the filters.
    static TaskListCounts counts(const QList<TaskItem> &tasks, qsizetype shown);
    // True when there is a group and exactly the current groups are folded.
    static bool allGroupsCollapsed(const QList<TaskGroup> &groups, const QSet<QString> &collapsed);
};

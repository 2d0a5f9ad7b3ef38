#include "tasks/TaskListQuery.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

bool TaskListQuery::passes(const TaskItem &task, const TaskFilterState &f, const QDateTime &startOfToday,
                           const QDateTime &startOfTomorrow)
{
    if (task.state == QLatin1String("PROJECT"))
        return false;
    if (task.areaId.compare(QLatin1String("reminders"), Qt::CaseInsensitive) == 0
        && !f.enabledReminderLists.contains(task.project))
        return false;
    if (!f.searchText.isEmpty() && !task.title.contains(f.searchText, Qt::CaseInsensitive)
        && !task.project.contains(f.searchText, Qt::CaseInsensitive)
        && !task.area.contains(f.searchText, Qt::CaseInsensitive))
        return false;
    if (f.stateFilter != QLatin1String("All") && task.state != f.stateFilter)
        return false;
    if (f.areaFilter != QLatin1String("All") && task.areaId != f.areaFilter)
        return false;
    if (f.focusFilter && !task.isFocus)
        return false;
    if (f.todayFilter) {
        auto today = [&](const std::optional<QDateTime> &date) {
            return date && *date >= startOfToday && *date < startOfTomorrow;
        };
        if (!today(task.scheduled) && !today(task.deadline))
            return false;
    }
    if (f.overdueFilter) {
        if (task.state == QLatin1String("DONE") || task.state == QLatin1String("CANCELLED"))
            return false;
        if (!task.deadline || !(*task.deadline < startOfToday))
            return false;
    }
    return true;
}

QList<const TaskItem *> TaskListQuery::filteredAndSortedOrder(const QList<TaskItem> &tasks,
                                                             const TaskFilterState &filter, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const QDateTime startOfToday = today.startOfDay();
    const QDateTime startOfTomorrow = today.addDays(1).startOfDay();
    QList<const TaskItem *> order;
    order.reserve(tasks.size());
    for (const TaskItem &task : tasks) {
        if (passes(task, filter, startOfToday, startOfTomorrow))
            order.append(&task);
    }
    TaskSortOptions::sort(order, filter.sortBy);
    return order;
}

QList<TaskItem> TaskListQuery::filteredAndSorted(const QList<TaskItem> &tasks, const TaskFilterState &filter,
                                                 const QDateTime &now)
{
    // Sorted as pointers, then copied once in order.
    const QList<const TaskItem *> order = filteredAndSortedOrder(tasks, filter, now);
    QList<TaskItem> kept;
    kept.reserve(order.size());
    for (const TaskItem *task : order)
        kept.append(*task);
    return kept;
}

QString TaskListQuery::groupKey(const TaskItem &task)
{
    if (!task.projectId.isEmpty())
        return QStringLiteral("project:") + task.projectId;
    if (!task.file.isEmpty())
        return QStringLiteral("file:") + QFileInfo(task.file).completeBaseName();
    return QStringLiteral("file:Unknown");
}

QList<TaskGroup> TaskListQuery::grouped(const QList<TaskItem> &sortedTasks, const QList<ProjectOption> &projects)
{
    QList<const TaskItem *> order;
    order.reserve(sortedTasks.size());
    for (const TaskItem &task : sortedTasks)
        order.append(&task);
    return groupedOrder(order, projects);
}

QList<TaskGroup> TaskListQuery::groupedOrder(const QList<const TaskItem *> &sortedTasks,
                                             const QList<ProjectOption> &projects)
{
    QHash<QString, qsizetype> indexOfKey;
    // The group of a project's tasks and of a file's tasks without a
    // project, looked up once a project or a file.
    QHash<QString, qsizetype> projectGroups;
    QHash<QString, qsizetype> fileGroups;
    QList<TaskGroup> groups;
    QList<qsizetype> sizes;
    const auto groupFor = [&](const QString &key) {
        auto found = indexOfKey.constFind(key);
        if (found == indexOfKey.constEnd()) {
            TaskGroup group;
            group.key = key;
            found = indexOfKey.insert(key, groups.size());
            groups.append(group);
            sizes.append(0);
        }
        return *found;
    };
    // Each task's group first, so that every group's list is made at its
    // size: grown a task at a time, a large list's groups were copied over
    // and over.
    QList<qsizetype> groupOf;
    groupOf.reserve(sortedTasks.size());
    for (const TaskItem *task : sortedTasks) {
        qsizetype group;
        if (!task->projectId.isEmpty()) {
            auto known = projectGroups.constFind(task->projectId);
            if (known == projectGroups.constEnd())
                known = projectGroups.insert(task->projectId, groupFor(QStringLiteral("project:") + task->projectId));
            group = *known;
        } else {
            auto known = fileGroups.constFind(task->file);
            if (known == fileGroups.constEnd())
                known = fileGroups.insert(task->file, groupFor(groupKey(*task)));
            group = *known;
        }
        groupOf.append(group);
        ++sizes[group];
    }
    for (qsizetype g = 0; g < groups.size(); ++g)
        groups[g].tasks.reserve(sizes.at(g));
    for (qsizetype i = 0; i < sortedTasks.size(); ++i) {
        const TaskItem &task = *sortedTasks.at(i);
        TaskGroup &group = groups[groupOf.at(i)];
        group.tasks.append(task);
        const qsizetype state = openStates().indexOf(task.state);
        if (state >= 0)
            ++group.openCounts[size_t(state)];
    }
    QHash<QString, QString> projectTitles;
    for (const ProjectOption &project : projects) {
        if (!projectTitles.contains(project.id))
            projectTitles.insert(project.id, project.title);
    }
    for (TaskGroup &group : groups) {
        if (group.isProject()) {
            const QString id = group.key.mid(int(qstrlen("project:")));
            const auto title = projectTitles.constFind(id);
            group.name = title != projectTitles.constEnd() ? *title : group.tasks.first().project;
            group.icon = QStringLiteral("folder.fill");
        } else {
            group.name = group.key.mid(5);
            group.icon = QStringLiteral("doc.text");
        }
    }
    QCollator collator;
    std::stable_sort(groups.begin(), groups.end(), [&collator](const TaskGroup &a, const TaskGroup &b) {
        if (a.isProject() != b.isProject())
            return a.isProject();
        const int order = collator.compare(a.name, b.name);
        if (order != 0)
            return order < 0;
        return a.key < b.key;
    });
    return groups;
}

QList<TaskItem> TaskListQuery::listOrder(const QList<TaskGroup> &groups, const QSet<QString> &collapsed)
{
    QList<TaskItem> order;
    for (const TaskGroup &group : groups) {
        if (!collapsed.contains(group.key))
            order.append(group.tasks);
    }
    return order;
}

QList<TaskItem> TaskListQuery::boardOrder(const QList<TaskItem> &sortedTasks, const QStringList &columnStates)
{
    QList<TaskItem> order;
    for (const QString &state : columnStates) {
        for (const TaskItem &task : sortedTasks) {
            if (task.state == state)
                order.append(task);
        }
    }
    return order;
}

bool TaskListQuery::allGroupsCollapsed(const QList<TaskGroup> &groups, const QSet<QString> &collapsed)
{
    QSet<QString> keys;
    for (const TaskGroup &group : groups)
        keys.insert(group.key);
    if (keys.isEmpty())
        return false;
    return collapsed == keys;
}

const QStringList &TaskListQuery::openStates()
{
    static const QStringList states{QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"),
                                    QStringLiteral("SOMEDAY")};
    return states;
}

TaskListCounts TaskListQuery::counts(const QList<TaskItem> &tasks, qsizetype shown)
{
    TaskListCounts counts;
    counts.shown = shown;
    counts.total = tasks.size();
    for (const TaskItem &task : tasks) {
        counts.focus += task.isFocus ? 1 : 0;
        counts.next += task.state == QLatin1String("NEXT") ? 1 : 0;
        counts.waiting += task.state == QLatin1String("WAITING") ? 1 : 0;
    }
    return counts;
}

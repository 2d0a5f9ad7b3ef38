#include "tasks/TaskListQuery.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <future>
#include <vector>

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

namespace {

// A thread of the fill gets at least this many tasks to copy.
constexpr qsizetype tasksPerFillPart = 20000;

// Copies each task into its group (groupOf, in the tasks' order), each
// group's list made at its size first, and counts the groups' open states.
// Up to `threads` parts, each filling its own range of groups.
void fillGroups(QList<TaskGroup> &groups, const QList<const TaskItem *> &sortedTasks, const QList<qsizetype> &groupOf,
                const QList<qsizetype> &sizes, int threads)
{
    const int parts = int(std::clamp<qsizetype>(sortedTasks.size() / tasksPerFillPart, 1, std::max(threads, 1)));
    // Part p fills the groups from firstGroup[p] on, about an equal share of
    // the tasks each.
    QList<qsizetype> firstGroup{0};
    qsizetype filled = 0;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (firstGroup.size() < parts && filled >= sortedTasks.size() * firstGroup.size() / parts)
            firstGroup.append(g);
        filled += sizes.at(g);
    }
    firstGroup.append(groups.size());
    const QStringList &states = TaskListQuery::openStates();
    // Taken once: the parts write to different groups of the one array.
    TaskGroup *const at = groups.data();
    const auto fillPart = [&](qsizetype part) {
        const qsizetype begin = firstGroup.at(part);
        const qsizetype end = firstGroup.at(part + 1);
        for (qsizetype g = begin; g < end; ++g)
            at[g].tasks.reserve(sizes.at(g));
        for (qsizetype i = 0; i < sortedTasks.size(); ++i) {
            const qsizetype g = groupOf.at(i);
            if (g < begin || g >= end)
                continue;
            const TaskItem &task = *sortedTasks.at(i);
            TaskGroup &group = at[g];
            group.tasks.append(task);
            const qsizetype state = states.indexOf(task.state);
            if (state >= 0)
                ++group.openCounts[size_t(state)];
        }
    };
    std::vector<std::future<void>> others;
    for (qsizetype part = 1; part + 1 < firstGroup.size(); ++part)
        others.push_back(std::async(std::launch::async, fillPart, part));
    fillPart(0);
    for (std::future<void> &other : others)
        other.get();
}

} // namespace

QList<TaskGroup> TaskListQuery::groupedOrder(const QList<const TaskItem *> &sortedTasks,
                                             const QList<ProjectOption> &projects, int threads)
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
    fillGroups(groups, sortedTasks, groupOf, sizes, threads);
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
    // Asked with each keystroke in the filter and each new list: a large
    // tree has thousands of groups, and mostly none or a few folded, which
    // is answered without gathering their keys.
    if (collapsed.isEmpty() || collapsed.size() > groups.size())
        return false;
    for (const TaskGroup &group : groups) {
        if (!collapsed.contains(group.key))
            return false;
    }
    QSet<QString> keys;
    for (const TaskGroup &group : groups)
        keys.insert(group.key);
    return collapsed.size() == keys.size();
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

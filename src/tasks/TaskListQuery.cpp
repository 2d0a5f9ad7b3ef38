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

TaskRefList TaskListQuery::filteredAndSortedRecords(const QList<TaskItem> &tasks, const TaskFilterState &filter,
                                                   const QDateTime &now)
{
    return TaskRefList(tasks, filteredAndSortedOrder(tasks, filter, now));
}

QString TaskListQuery::groupKey(const TaskItem &task)
{
    if (!task.projectId.isEmpty())
        return QStringLiteral("project:") + task.projectId;
    if (!task.file.isEmpty())
        return QStringLiteral("file:") + QFileInfo(task.file).completeBaseName();
    return QStringLiteral("file:Unknown");
}

QList<TaskGroup> TaskListQuery::grouped(const TaskRefList &sortedTasks, const QList<ProjectOption> &projects)
{
    return groupedOrder(sortedTasks.records(), sortedTasks.refs(), projects);
}

namespace {

// A thread of the fill gets at least this many tasks to place.
constexpr qsizetype tasksPerFillPart = 20000;

// Puts each task into its group (groupOf, in the tasks' order) as a record
// of `tasks`, each group's list made at its size first, and counts the
// groups' open states. Up to `threads` parts, each filling its own range of
// groups.
void fillGroups(QList<TaskGroup> &groups, const QList<TaskItem> &tasks, const QList<const TaskItem *> &sortedTasks,
                const QList<qsizetype> &groupOf, const QList<qsizetype> &sizes, int threads)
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
        std::vector<QList<const TaskItem *>> members(size_t(end - begin));
        for (qsizetype g = begin; g < end; ++g)
            members[size_t(g - begin)].reserve(sizes.at(g));
        for (qsizetype i = 0; i < sortedTasks.size(); ++i) {
            const qsizetype g = groupOf.at(i);
            if (g < begin || g >= end)
                continue;
            const TaskItem *task = sortedTasks.at(i);
            members[size_t(g - begin)].append(task);
            const qsizetype state = states.indexOf(task->state);
            if (state >= 0)
                ++at[g].openCounts[size_t(state)];
        }
        for (qsizetype g = begin; g < end; ++g)
            at[g].tasks = TaskRefList(tasks, std::move(members[size_t(g - begin)]));
    };
    std::vector<std::future<void>> others;
    for (qsizetype part = 1; part + 1 < firstGroup.size(); ++part)
        others.push_back(std::async(std::launch::async, fillPart, part));
    fillPart(0);
    for (std::future<void> &other : others)
        other.get();
}

} // namespace

QList<TaskGroup> TaskListQuery::groupedOrder(const QList<TaskItem> &tasks, const QList<const TaskItem *> &sortedTasks,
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
    // and over. Worked out record by record in the order of `tasks`, where a
    // project's or a file's records follow one another: a record of the same
    // project (or file) as the one before it is in that one's group without
    // a lookup (a lookup for each of 100,000 tasks was a third of the
    // grouping's time). The order the groups are made in does not matter:
    // they are sorted by name and key below.
    const TaskItem *const records = tasks.constData();
    QList<qsizetype> groupOfRecord(tasks.size(), -1);
    for (const TaskItem *task : sortedTasks)
        groupOfRecord[task - records] = 0;
    const TaskItem *previous = nullptr;
    qsizetype previousGroup = -1;
    for (qsizetype r = 0; r < tasks.size(); ++r) {
        if (groupOfRecord.at(r) < 0)
            continue;
        const TaskItem *task = records + r;
        qsizetype group;
        if (!task->projectId.isEmpty()) {
            if (previous && previous->projectId == task->projectId) {
                group = previousGroup;
            } else {
                auto known = projectGroups.constFind(task->projectId);
                if (known == projectGroups.constEnd())
                    known = projectGroups.insert(task->projectId, groupFor(QStringLiteral("project:") + task->projectId));
                group = *known;
            }
        } else if (previous && previous->projectId.isEmpty() && previous->file == task->file) {
            group = previousGroup;
        } else {
            auto known = fileGroups.constFind(task->file);
            if (known == fileGroups.constEnd())
                known = fileGroups.insert(task->file, groupFor(groupKey(*task)));
            group = *known;
        }
        groupOfRecord[r] = group;
        ++sizes[group];
        previous = task;
        previousGroup = group;
    }
    QList<qsizetype> groupOf;
    groupOf.reserve(sortedTasks.size());
    for (const TaskItem *task : sortedTasks)
        groupOf.append(groupOfRecord.at(task - records));
    fillGroups(groups, tasks, sortedTasks, groupOf, sizes, threads);
    // A project group is named by the first project of its id, else by its
    // first task's project; looked up project by project in the groups
    // already keyed by project id.
    QList<bool> named(groups.size(), false);
    for (const ProjectOption &project : projects) {
        const auto group = projectGroups.constFind(project.id);
        if (group != projectGroups.constEnd() && !named.at(*group)) {
            groups[*group].name = project.title;
            named[*group] = true;
        }
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        TaskGroup &group = groups[g];
        if (group.isProject()) {
            if (!named.at(g))
                group.name = group.tasks.first().project;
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

TaskRefList TaskListQuery::listOrder(const QList<TaskGroup> &groups, const QSet<QString> &collapsed)
{
    // Groups worked out together name records of one list; groups put
    // together another way are copied into a list of their own.
    const QList<TaskItem> *records = nullptr;
    bool oneList = true;
    qsizetype count = 0;
    for (const TaskGroup &group : groups) {
        if (collapsed.contains(group.key) || group.tasks.isEmpty())
            continue;
        if (!records)
            records = &group.tasks.records();
        oneList = oneList && group.tasks.records().constData() == records->constData();
        count += group.tasks.size();
    }
    if (!records)
        return {};
    if (!oneList) {
        QList<TaskItem> copies;
        copies.reserve(count);
        for (const TaskGroup &group : groups) {
            if (!collapsed.contains(group.key))
                copies.append(group.tasks.toList());
        }
        return TaskRefList(std::move(copies));
    }
    QList<const TaskItem *> order;
    order.reserve(count);
    for (const TaskGroup &group : groups) {
        if (!collapsed.contains(group.key))
            order.append(group.tasks.refs());
    }
    return TaskRefList(*records, std::move(order));
}

TaskRefList TaskListQuery::boardOrder(const TaskRefList &sortedTasks, const QStringList &columnStates)
{
    QList<const TaskItem *> order;
    for (const QString &state : columnStates) {
        for (const TaskItem *task : sortedTasks.refs()) {
            if (task->state == state)
                order.append(task);
        }
    }
    return TaskRefList(sortedTasks.records(), std::move(order));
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
    // Each group has a key of its own, so the folded keys are exactly the
    // groups' when there are as many of them (none left from a group that
    // is gone).
    return collapsed.size() == groups.size();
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

/*
 * Picks the home page's tasks and projects out of parsed reply rows and narrows them with the
 * user's filter. The overloads that take task rows only build the tasks with taskItems and hand
 * them on, so each rule is written once. A selection keeps what is open and near enough in time,
 * and the filter functions cut such a result down later without reordering it. Nothing is
 * remembered between calls: the day comes in as an argument, and startOf turns it into the instant
 * that task dates are compared with.
 */
#include "home/HomeSelection.h"

#include "platform/ReplyReader.h"

#include <QHash>

#include <algorithm>

namespace {
// The comparison is exact, case included, so an empty state or a lower-case "done" counts as open.
bool isClosedOrProject(const QString &state)
{
    return state == QLatin1String("DONE") || state == QLatin1String("CANCELLED") || state == QLatin1String("PROJECT");
}

// A NEXT task passes without any date. Any other task needs a deadline or a scheduled date at or
// before the limit, and there is no lower bound, so overdue tasks stay in.
bool isWithinHorizon(const TaskItem &task, const QDateTime &limit)
{
    return task.state == QLatin1String("NEXT") || (task.deadline && *task.deadline <= limit)
        || (task.scheduled && *task.scheduled <= limit);
}

// The key a project row is matched under: its task_id, or its id when task_id is empty. It has to
// be the same text the tasks carry in projectId, or the project finds none of its tasks.
QString projectKey(const QJsonObject &row)
{
    using R = ReplyReader;
    const QString taskId = R::text(row, QStringLiteral("task_id"));
    return taskId.isEmpty() ? R::text(row, QStringLiteral("id")) : taskId;
}
} // namespace

QDateTime HomeSelection::startOf(QDate day)
{
    // As a UTC instant, like the tasks' dates: comparing a local time with
    // them asks the C library for the zone (a stat of /etc/localtime) on
    // every comparison, which cost more than the selection itself.
    return day.startOfDay().toUTC();
}

QList<TaskItem> HomeSelection::taskItems(const QList<QJsonObject> &taskRows)
{
    QList<TaskItem> tasks;
    tasks.reserve(taskRows.size());
    for (const QJsonObject &row : taskRows)
        tasks.append(TaskItem::fromJson(row));
    return tasks;
}

QList<TaskItem> HomeSelection::todaysTasks(const QList<QJsonObject> &taskRows, QDate today)
{
    return todaysTasks(taskItems(taskRows), today);
}

QList<TaskItem> HomeSelection::todaysTasks(const QList<TaskItem> &tasks, QDate today)
{
    // On 1 March the limit is the start of 31 March: a task dated exactly then is in, one dated an
    // hour later is out.
    const QDateTime limit = startOf(today.addDays(30));
    QList<TaskItem> result;
    for (const TaskItem &task : tasks)
        if (!isClosedOrProject(task.state) && isWithinHorizon(task, limit))
            result.append(task);
    return result;
}

QList<ProjectInfo> HomeSelection::stuckProjects(const QList<QJsonObject> &taskRows,
                                                const QList<QJsonObject> &projectRows)
{
    return stuckProjects(taskItems(taskRows), projectRows);
}

QList<ProjectInfo> HomeSelection::stuckProjects(const QList<TaskItem> &tasks, const QList<QJsonObject> &projectRows)
{
    using R = ReplyReader;
    // Next actions per project key: the task's project id, else its PROJECT
    // property (TaskItem reads them in that order).
    QHash<QString, int> nextCounts;
    // Tasks without a project are left out, as they would gather under the empty key and make a
    // project row with an empty name look as if it had a next action.
    for (const TaskItem &task : tasks)
        if (task.state == QLatin1String("NEXT") && !task.projectId.isEmpty())
            ++nextCounts[task.projectId];
    QList<ProjectInfo> result;
    for (const QJsonObject &row : projectRows) {
        if (R::text(row, QStringLiteral("state")) != QLatin1String("PROJECT"))
            continue;
        // Only "t" or "T" marks a project as evergreen; any other text, or no property, leaves it
        // a candidate.
        const QString evergreen = R::text(R::object(row, QStringLiteral("properties")), QStringLiteral("EVERGREEN"));
        if (evergreen.toLower() == QLatin1String("t"))
            continue;
        // A task may name its project by id or by name, so both are looked up, and one NEXT task
        // under either is enough. A key that was never counted gives 0.
        if (nextCounts.value(projectKey(row)) > 0 || nextCounts.value(R::text(row, QStringLiteral("project"))) > 0)
            continue;
        // A row that yields no project is passed over, and the rest of the list is still built.
        if (auto project = ProjectInfo::fromJson(row))
            result.append(std::move(*project));
    }
    return result;
}

QList<ActiveProject> HomeSelection::activeProjects(const QList<QJsonObject> &taskRows,
                                                   const QList<QJsonObject> &projectRows, QDate today)
{
    return activeProjects(taskItems(taskRows), projectRows, today);
}

QList<ActiveProject> HomeSelection::activeProjects(const QList<TaskItem> &tasks, const QList<QJsonObject> &projectRows,
                                                   QDate today)
{
    using R = ReplyReader;
    const QDateTime limit = startOf(today.addDays(30));
    // The tasks are grouped and sorted by reference and copied once, into
    // the projects shown: a record is many texts, each copy touches them all.
    QHash<QString, QList<const TaskItem *>> groups;
    // The groups hold pointers into `tasks`, so that list must stay unchanged until the records
    // are copied below.
    for (const TaskItem &task : tasks) {
        if (isClosedOrProject(task.state) || !isWithinHorizon(task, limit) || task.projectId.isEmpty())
            continue;
        groups[task.projectId].append(&task);
    }
    QList<ActiveProject> result;
    for (const QJsonObject &row : projectRows) {
        if (R::text(row, QStringLiteral("state")) != QLatin1String("PROJECT"))
            continue;
        // The name is tried only when the key has no group; groups found under both are not
        // merged.
        auto it = groups.constFind(projectKey(row));
        if (it == groups.cend())
            it = groups.constFind(R::text(row, QStringLiteral("project")));
        if (it == groups.cend() || it->isEmpty())
            continue;
        auto project = ProjectInfo::fromJson(row);
        if (!project)
            continue;
        // Only the pointers are copied for sorting. The group itself stays as it is, since another
        // row may lead to the same one.
        QList<const TaskItem *> sorted = *it;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TaskItem *a, const TaskItem *b) { return taskGoesBefore(*a, *b); });
        ActiveProject entry{std::move(*project), {}};
        entry.tasks.reserve(sorted.size());
        for (const TaskItem *task : std::as_const(sorted))
            entry.tasks.append(*task);
        result.append(std::move(entry));
    }
    // Projects with equally many tasks keep the order of their rows.
    std::stable_sort(result.begin(), result.end(), projectGoesBefore);
    return result;
}

// NEXT tasks go first, and within both halves the earlier deadline goes first, with undated tasks
// last. Scheduled dates play no part. Equal tasks give false both ways round, which the sort
// requires.
bool HomeSelection::taskGoesBefore(const TaskItem &a, const TaskItem &b)
{
    const bool aNext = a.state == QLatin1String("NEXT");
    const bool bNext = b.state == QLatin1String("NEXT");
    if (aNext != bNext)
        return aNext;
    // An undated task goes before nothing, so two undated ones tie and keep their order.
    if (!a.deadline)
        return false;
    if (!b.deadline)
        return true;
    return *a.deadline < *b.deadline;
}

bool HomeSelection::projectGoesBefore(const ActiveProject &a, const ActiveProject &b)
{
    return a.tasks.size() > b.tasks.size();
}

// The returned test holds copies of all it needs and may outlive `filter`. The bounds are worked
// out once here, not for each task.
std::function<bool(const TaskItem &)> HomeSelection::taskFilter(const TaskFilterSettings &filter, QDate today)
{
    std::optional<QDateTime> windowEnd;
    // The narrowest window set wins. On 10 May the today window ends at the start of 11 May, and
    // that instant is already outside.
    if (filter.showTodayOnly)
        windowEnd = startOf(today.addDays(1));
    else if (filter.showNextWeekOnly)
        windowEnd = startOf(today.addDays(7));
    else if (filter.showNextMonthOnly)
        windowEnd = startOf(today.addDays(30));
    const QDateTime startOfToday = startOf(today);
    return [windowEnd, startOfToday, overdueOnly = filter.showOverdueOnly,
            focusOnly = filter.showFocusOnly](const TaskItem &task) {
        // The window has an end but no start, so overdue tasks pass it. A task without dates fails
        // it, even when it is NEXT.
        if (windowEnd && !((task.deadline && *task.deadline < *windowEnd)
                           || (task.scheduled && *task.scheduled < *windowEnd)))
            return false;
        // A deadline earlier today is not yet overdue; it must lie before the day began.
        if (overdueOnly && !(task.deadline && *task.deadline < startOfToday))
            return false;
        if (focusOnly && !task.isFocus)
            return false;
        return true;
    };
}

QList<TaskItem> HomeSelection::filterTasks(const QList<TaskItem> &tasks, const TaskFilterSettings &filter, QDate today)
{
    const auto passes = taskFilter(filter, today);
    QList<TaskItem> result;
    for (const TaskItem &task : tasks)
        if (passes(task))
            result.append(task);
    return result;
}

QList<ActiveProject> HomeSelection::filterProjects(const QList<ActiveProject> &projects,
                                                   const TaskFilterSettings &filter, QDate today)
{
    QList<ActiveProject> result;
    for (const ActiveProject &entry : projects) {
        // The projects are not sorted again: one cut from five tasks to one still stands before
        // one that keeps three.
        QList<TaskItem> tasks = filterTasks(entry.tasks, filter, today);
        if (!tasks.isEmpty())
            result.append(ActiveProject{entry.project, std::move(tasks)});
    }
    return result;
}

#include "data/sections/TaskListSections.h"

#include "data/MemberCount.h"

#include <algorithm>

namespace {

constexpr qsizetype stateSectionLimit = 15;
constexpr qsizetype projectSectionLimit = 15;
constexpr qsizetype doneSectionLimit = 20;

bool isMirroredReminder(const TaskItem &task)
{
    return task.file.contains(QLatin1String("/Reminders/"));
}

// Open as the index counts it: a keyword not of the done kind, which takes in
// the done keywords the user's files configure.
bool isOpen(const TaskItem &task)
{
    return !task.isDone && task.state != QLatin1String("DONE") && task.state != QLatin1String("CANCELLED");
}

std::optional<QString> optionalText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The first `limit` of `tasks` by `before` (all of them when limit < 0),
// equal ones in list order.
template <typename Before>
QList<GTDTask> firstBy(QList<const TaskItem *> tasks, qsizetype limit, Before before)
{
    const auto less = [&](const TaskItem *a, const TaskItem *b) { return before(*a, *b); };
    if (limit >= 0 && tasks.size() > limit) {
        std::partial_sort(tasks.begin(), tasks.begin() + limit, tasks.end(), [&](const TaskItem *a, const TaskItem *b) {
            // partial_sort is not stable: list order breaks ties.
            return less(a, b) || (!less(b, a) && a < b);
        });
        tasks.resize(limit);
    } else {
        std::stable_sort(tasks.begin(), tasks.end(), less);
    }
    QList<GTDTask> records;
    records.reserve(tasks.size());
    for (const TaskItem *task : tasks)
        records.append(TaskListSections::record(*task));
    return records;
}

} // namespace

GTDTask TaskListSections::record(const TaskItem &task)
{
    static_assert(MemberCount::of<GTDTask>() == 15, "a new member of GTDTask: fill it here");
    GTDTask record;
    record.taskId = task.taskId;
    record.title = task.title;
    record.state = TaskStates::fromKeyword(task.state);
    record.filePath = task.file;
    record.lineNumber = int(task.line);
    record.deadline = task.deadline;
    record.scheduled = task.scheduled;
    record.tags = task.tags;
    record.project = optionalText(task.project);
    record.projectId = optionalText(task.projectId);
    record.areaId = optionalText(task.areaId);
    record.createdAt = task.createdAt;
    record.updatedAt = task.updatedAt;
    return record;
}

OrgSectionScanner::Sections TaskListSections::of(const QList<TaskItem> &tasks, const QDateTime &now)
{
    // Overdue: a deadline before the start of today here. Compared as UTC
    // instants: a local time asks the C library for the zone (a stat of
    // /etc/localtime) on each conversion, at 100,000 tasks most of the work.
    const QDateTime startOfToday = now.toLocalTime().date().startOfDay().toUTC();
    const QDateTime nowUtc = now.toUTC();
    QList<const TaskItem *> overdue, inbox, next, waiting, someday, projects, done;
    for (const TaskItem &task : tasks) {
        if (task.file.endsWith(QLatin1String("/Inbox.org")) && isOpen(task))
            inbox.append(&task);
        if (isMirroredReminder(task))
            continue;
        if (!isOpen(task)) {
            if (task.state != QLatin1String("CANCELLED") && !task.file.endsWith(QLatin1String("/Archive.org")))
                done.append(&task);
            continue;
        }
        if (task.deadline && *task.deadline < startOfToday)
            overdue.append(&task);
        if (task.state == QLatin1String("NEXT"))
            next.append(&task);
        else if (task.state == QLatin1String("WAITING"))
            waiting.append(&task);
        else if (task.state == QLatin1String("SOMEDAY"))
            someday.append(&task);
        else if (task.state == QLatin1String("PROJECT"))
            projects.append(&task);
    }
    const auto byDay = [&nowUtc](const TaskItem &a, const TaskItem &b) {
        const auto key = [&nowUtc](const TaskItem &t) -> const QDateTime & {
            return t.scheduled ? *t.scheduled : t.deadline ? *t.deadline : nowUtc;
        };
        return key(a) < key(b);
    };
    OrgSectionScanner::Sections sections;
    sections.overdue = firstBy(overdue, -1, [](const TaskItem &a, const TaskItem &b) { return *a.deadline < *b.deadline; });
    sections.inbox = firstBy(inbox, -1, [](const TaskItem &a, const TaskItem &b) { return a.line < b.line; });
    sections.next = firstBy(next, stateSectionLimit, byDay);
    sections.waiting = firstBy(waiting, stateSectionLimit, byDay);
    sections.someday = firstBy(someday, stateSectionLimit, byDay);
    sections.projects = firstBy(projects, projectSectionLimit, [](const TaskItem &a, const TaskItem &b) {
        return QString::compare(a.title, b.title, Qt::CaseSensitive) < 0;
    });
    // Newest first; entries without a CLOSED stamp last.
    sections.done = firstBy(done, doneSectionLimit, [](const TaskItem &a, const TaskItem &b) {
        if (!a.closedAt || !b.closedAt)
            return a.closedAt.has_value() && !b.closedAt.has_value();
        return *a.closedAt > *b.closedAt;
    });
    return sections;
}

/*
 * Orders tasks by one of a fixed set of options and converts each option to and from its raw text
 * and its on-screen label. The sorting itself is done on pointers: the overload that takes records
 * collects their addresses, lets the pointer overload order them, then moves the records into a
 * new list in that order. Text options share one helper that compares collation keys, the state
 * option deals tasks out by rank, and the others use a stable sort with their own comparison.
 */
#include "tasks/TaskSortOption.h"

#include "base/L.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <vector>

// Built on the first call and kept for the life of the program, so the reference stays valid.
// fromRaw searches this list, so an option left out of it could never be read back from its text.
const QList<TaskSortOption> &TaskSortOptions::allCases()
{
    static const QList<TaskSortOption> cases{TaskSortOption::state,    TaskSortOption::title,   TaskSortOption::project,
                                             TaskSortOption::area,     TaskSortOption::deadline, TaskSortOption::created,
                                             TaskSortOption::focus};
    return cases;
}

QString TaskSortOptions::rawValue(TaskSortOption option)
{
    // Without a default case the compiler can warn when a new option has no text here. The same
    // words end the translation keys that label builds.
    switch (option) {
    case TaskSortOption::state:
        return QStringLiteral("state");
    case TaskSortOption::title:
        return QStringLiteral("title");
    case TaskSortOption::project:
        return QStringLiteral("project");
    case TaskSortOption::area:
        return QStringLiteral("area");
    case TaskSortOption::deadline:
        return QStringLiteral("deadline");
    case TaskSortOption::created:
        return QStringLiteral("created");
    case TaskSortOption::focus:
        return QStringLiteral("focus");
    }
    return {};
}

std::optional<TaskSortOption> TaskSortOptions::fromRaw(const QString &text)
{
    // The match is exact and case-sensitive: "title" gives the title option, "Title" gives none.
    for (TaskSortOption option : allCases()) {
        if (rawValue(option) == text)
            return option;
    }
    return std::nullopt;
}

QString TaskSortOptions::label(TaskSortOption option)
{
    return L::text(QStringLiteral("tasks.sort.") + rawValue(option));
}

int TaskSortOptions::stateRank(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return 0;
    if (state == QLatin1String("TODO"))
        return 1;
    if (state == QLatin1String("WAITING"))
        return 2;
    if (state == QLatin1String("SOMEDAY"))
        return 3;
    if (state == QLatin1String("DONE"))
        return 4;
    // The largest rank; rankCount in sort must stay one above it, or the counting there would
    // write past its array.
    return 5;
}

namespace {
// Sorts by a text key with the current locale's collation.
void sortByText(QList<const TaskItem *> &tasks, QString TaskItem::*field)
{
    QCollator collator;
    // Sort keys once per task: ten thousand tasks compare many times.
    QList<std::pair<QCollatorSortKey, const TaskItem *>> keys;
    keys.reserve(tasks.size());
    for (const TaskItem *task : tasks)
        keys.append({collator.sortKey(task->*field), task});
    // Only the keys are compared, so tasks with equal texts keep the order they came in.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    for (qsizetype i = 0; i < keys.size(); ++i)
        tasks[i] = keys.at(i).second;
}
} // namespace

void TaskSortOptions::sort(QList<const TaskItem *> &tasks, TaskSortOption option)
{
    switch (option) {
    case TaskSortOption::state: {
        // A rank per task, worked out once; the tasks are then dealt out
        // rank by rank in their order (a stable sort without comparisons).
        constexpr int rankCount = 6;
        std::vector<quint8> ranks;
        ranks.reserve(size_t(tasks.size()));
        std::array<qsizetype, rankCount + 1> starts{};
        for (const TaskItem *task : std::as_const(tasks)) {
            const int rank = stateRank(task->state);
            ranks.push_back(quint8(rank));
            ++starts[size_t(rank) + 1];
        }
        for (int rank = 1; rank <= rankCount; ++rank)
            starts[size_t(rank)] += starts[size_t(rank) - 1];
        // This copy shares its storage until data() below detaches the list being written, so the
        // old order stays readable while the new one is filled in.
        const QList<const TaskItem *> unsorted = tasks;
        const TaskItem **out = tasks.data();
        for (qsizetype i = 0; i < unsorted.size(); ++i)
            out[starts[ranks[size_t(i)]]++] = unsorted.at(i);
        return;
    }
    case TaskSortOption::title:
        sortByText(tasks, &TaskItem::title);
        return;
    case TaskSortOption::project:
        sortByText(tasks, &TaskItem::project);
        return;
    case TaskSortOption::area:
        sortByText(tasks, &TaskItem::area);
        return;
    case TaskSortOption::deadline:
        // No deadline counts as the distant future.
        std::stable_sort(tasks.begin(), tasks.end(), [](const TaskItem *a, const TaskItem *b) {
            // Two tasks without a deadline compare as equal both ways, which the sort requires of
            // its comparison and which keeps their order.
            if (!a->deadline || !b->deadline)
                return a->deadline.has_value() && !b->deadline.has_value();
            return *a->deadline < *b->deadline;
        });
        return;
    case TaskSortOption::created:
        // Newest first; no creation time counts as the distant past.
        std::stable_sort(tasks.begin(), tasks.end(), [](const TaskItem *a, const TaskItem *b) {
            if (!a->createdAt || !b->createdAt)
                return a->createdAt.has_value() && !b->createdAt.has_value();
            return *a->createdAt > *b->createdAt;
        });
        return;
    case TaskSortOption::focus:
        std::stable_sort(tasks.begin(), tasks.end(),
                         [](const TaskItem *a, const TaskItem *b) { return a->isFocus && !b->isFocus; });
        return;
    }
}

void TaskSortOptions::sort(QList<TaskItem> &tasks, TaskSortOption option)
{
    QList<const TaskItem *> order;
    order.reserve(tasks.size());
    // Walking the non-const list detaches it first, so the pointers name this list's own records
    // and moving from them below leaves other copies of the list untouched.
    for (const TaskItem &task : tasks)
        order.append(&task);
    sort(order, option);
    QList<TaskItem> sorted;
    sorted.reserve(tasks.size());
    for (const TaskItem *task : order)
        sorted.append(std::move(*const_cast<TaskItem *>(task)));
    // The old records are moved-from by now, so the list must be replaced as a whole.
    tasks = std::move(sorted);
}

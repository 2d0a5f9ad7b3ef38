#include "tasks/TaskListWorker.h"

#include "platform/Dispatch.h"

#include <QDateTime>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The last lists worked out, and what they were made from.
struct LastLists
{
    std::mutex lock;
    bool valid = false;
    QList<TaskItem> tasks; // the same list (one shared array), not an equal one
    QList<ProjectOption> projects;
    TaskFilterState filter;
    QDate day;
    TaskRefList visible;
    QList<TaskGroup> groups;
    TaskListCounts counts;
};

LastLists &lastLists()
{
    static LastLists last;
    return last;
}

// The threads that sort a large list into its groups, besides the one that
// counts the tasks meanwhile.
int groupingThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 3);
}

} // namespace

TaskListWorker::TaskListWorker(QObject *owner)
    : m_owner(owner)
    , m_runner([](std::function<void()> job) { runInBackground(std::move(job)); })
{
}

std::optional<TaskListWorker::Lists> TaskListWorker::kept(const QList<TaskItem> &tasks,
                                                          const QList<ProjectOption> &projects,
                                                          const TaskFilterState &filter, const QDateTime &now)
{
    LastLists &last = lastLists();
    std::lock_guard guard(last.lock);
    if (last.valid && last.tasks.constData() == tasks.constData() && last.tasks.size() == tasks.size()
        && last.day == now.toLocalTime().date() && last.filter == filter && last.projects == projects)
        return Lists{last.visible, last.groups, last.counts};
    return std::nullopt;
}

std::optional<TaskListWorker::Lists> TaskListWorker::workOut(const QList<TaskItem> &tasks,
                                                             const QList<ProjectOption> &projects,
                                                             const TaskFilterState &filter, const QDateTime &now,
                                                             const std::function<bool()> &stale)
{
    if (auto lists = kept(tasks, projects, filter, now))
        return lists;
    LastLists &last = lastLists();
    const QDate day = now.toLocalTime().date();
    const QList<const TaskItem *> order = TaskListQuery::filteredAndSortedOrder(tasks, filter, now);
    if (stale && stale())
        return std::nullopt;
    // The counts are made while the groups are.
    auto grouping = std::async(std::launch::async, [&] {
        return TaskListQuery::groupedOrder(tasks, order, projects, groupingThreads());
    });
    Lists lists;
    lists.visible = TaskRefList(tasks, order);
    lists.counts = TaskListQuery::counts(tasks, lists.visible.size());
    lists.groups = grouping.get();
    {
        std::lock_guard guard(last.lock);
        // The lists they replace are let go outside the lock.
        QList<TaskItem> oldTasks = std::exchange(last.tasks, tasks);
        TaskRefList oldVisible = std::exchange(last.visible, lists.visible);
        QList<TaskGroup> oldGroups = std::exchange(last.groups, lists.groups);
        last.valid = true;
        last.projects = projects;
        last.filter = filter;
        last.day = day;
        last.counts = lists.counts;
        runInBackground([tasks = std::move(oldTasks), visible = std::move(oldVisible), groups = std::move(oldGroups)] {});
    }
    return lists;
}

void TaskListWorker::start(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects,
                           const TaskFilterState &filter, Done done)
{
    const quint64 generation = ++*m_generation;
    m_pending = true;
    const QDateTime now = QDateTime::currentDateTime();
    const auto deliver = [owner = m_owner, worker = this, generation, done](Lists lists) {
        // An owner gone meanwhile lets the lists go in the background.
        deliverOnMain(owner, std::move(lists), [worker, generation, done](QObject *, Lists lists) {
            if (generation != worker->m_generation->load()) {
                // Let go in the background, as the screen lets its old lists go.
                runInBackground([lists = std::move(lists)] {});
                return;
            }
            worker->m_pending = false;
            done(std::move(lists.visible), std::move(lists.groups), lists.counts);
        });
    };
    // Lists already worked out from this very state are handed over as they
    // are, after this turn of the event loop.
    if (std::optional<Lists> lists = kept(tasks, projects, filter, now)) {
        deliver(std::move(*lists));
        return;
    }
    // The owner keeps this worker: while it lives, so does the worker.
    m_runner([latest = m_generation, generation, tasks, projects, filter, deliver, now] {
        const auto stale = [&] { return latest->load(std::memory_order_relaxed) != generation; };
        if (stale())
            return;
        if (std::optional<Lists> lists = workOut(tasks, projects, filter, now, stale))
            deliver(std::move(*lists));
    });
}

#include "tasks/TaskListWorker.h"

#include "platform/Dispatch.h"

#include <QDateTime>

#include <future>
#include <mutex>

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
    QList<TaskItem> visible;
    QList<TaskGroup> groups;
    TaskListCounts counts;
};

LastLists &lastLists()
{
    static LastLists last;
    return last;
}

} // namespace

TaskListWorker::TaskListWorker(QObject *owner)
    : m_owner(owner)
    , m_runner([](std::function<void()> job) { runInBackground(std::move(job)); })
{
}

void TaskListWorker::start(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects,
                           const TaskFilterState &filter, Done done)
{
    const quint64 generation = ++*m_generation;
    m_pending = true;
    // The owner keeps this worker: while it lives, so does the worker.
    m_runner([owner = m_owner, worker = this, latest = m_generation, generation, tasks, projects, filter,
              done = std::move(done), now = QDateTime::currentDateTime()] {
        const auto stale = [&] { return latest->load(std::memory_order_relaxed) != generation; };
        if (stale())
            return;
        const auto deliver = [&](QList<TaskItem> visible, QList<TaskGroup> groups, TaskListCounts counts) {
            runOnMain(owner, [worker, generation, done, visible = std::move(visible), groups = std::move(groups),
                              counts]() mutable {
                if (generation != worker->m_generation->load()) {
                    // Let go in the background, as the screen lets its old lists go.
                    runInBackground([visible = std::move(visible), groups = std::move(groups)] {});
                    return;
                }
                worker->m_pending = false;
                done(std::move(visible), std::move(groups), counts);
            });
        };
        LastLists &last = lastLists();
        {
            std::lock_guard guard(last.lock);
            if (last.valid && last.tasks.constData() == tasks.constData() && last.tasks.size() == tasks.size()
                && last.day == now.toLocalTime().date() && last.filter == filter && last.projects == projects) {
                deliver(last.visible, last.groups, last.counts);
                return;
            }
        }
        const QList<const TaskItem *> order = TaskListQuery::filteredAndSortedOrder(tasks, filter, now);
        if (stale())
            return;
        // The groups and the flat list each copy every shown record: the two
        // copies are made side by side.
        auto grouping = std::async(std::launch::async, [&] { return TaskListQuery::groupedOrder(order, projects); });
        QList<TaskItem> visible;
        visible.reserve(order.size());
        for (const TaskItem *task : order)
            visible.append(*task);
        const TaskListCounts counts = TaskListQuery::counts(tasks, visible.size());
        QList<TaskGroup> groups = grouping.get();
        {
            std::lock_guard guard(last.lock);
            // The lists they replace are let go outside the lock.
            LastLists old;
            std::swap(old.tasks, last.tasks);
            std::swap(old.visible, last.visible);
            std::swap(old.groups, last.groups);
            last.valid = true;
            last.tasks = tasks;
            last.projects = projects;
            last.filter = filter;
            last.day = now.toLocalTime().date();
            last.visible = visible;
            last.groups = groups;
            last.counts = counts;
            runInBackground([tasks = std::move(old.tasks), visible = std::move(old.visible),
                             groups = std::move(old.groups)] {});
        }
        deliver(std::move(visible), std::move(groups), counts);
    });
}

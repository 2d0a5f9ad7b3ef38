#include "tasks/TaskListWorker.h"

#include "platform/Dispatch.h"

#include <QDateTime>

#include <future>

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
    });
}

#include "tasks/TaskListWorker.h"

#include "platform/Dispatch.h"

#include <QDateTime>

TaskListWorker::TaskListWorker(QObject *owner)
    : m_owner(owner)
    , m_runner([](std::function<void()> job) { runInBackground(std::move(job)); })
{
}

void TaskListWorker::start(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects,
                           const TaskFilterState &filter, Done done)
{
    const quint64 generation = ++m_generation;
    m_pending = true;
    // The owner keeps this worker: while it lives, so does the worker.
    m_runner([owner = m_owner, worker = this, generation, tasks, projects, filter, done = std::move(done),
              now = QDateTime::currentDateTime()] {
        QList<TaskItem> visible = TaskListQuery::filteredAndSorted(tasks, filter, now);
        QList<TaskGroup> groups = TaskListQuery::grouped(visible, projects);
        runOnMain(owner, [worker, generation, done, visible = std::move(visible), groups = std::move(groups)]() mutable {
            if (generation != worker->m_generation)
                return;
            worker->m_pending = false;
            done(std::move(visible), std::move(groups));
        });
    });
}

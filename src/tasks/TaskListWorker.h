#pragma once

#include "data/ProjectOption.h"
#include "data/TaskItem.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskListQuery.h"
#include "tasks/TaskRefList.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Works out the tasks screen's visible tasks, their groups and the counts
// beside them in the background, for one state of the data and the filters
// at a time. Only the newest state's lists are handed back, on the GUI
// thread, while the owner lives: a slow older state never replaces a newer
// one, and work for a state that is no longer the newest stops early (a
// fast typist starts one piece of work per keystroke). The last lists worked
// out are kept with what they were made from: a page opened again over the
// same shared task list, projects, filters and day gets them at once
// instead of working out 100,000 tasks again. Main thread only.
class TaskListWorker
{
public:
    using BackgroundRunner = std::function<void(std::function<void()>)>;
    using Done = std::function<void(TaskRefList visible, QList<TaskGroup> groups, TaskListCounts counts)>;

    explicit TaskListWorker(QObject *owner);

    // Where the work runs (the global pool unless set).
    void setBackgroundRunner(BackgroundRunner runner) { m_runner = std::move(runner); }
    // Starts the work on copies of the lists (shared, not copied).
    void start(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects, const TaskFilterState &filter,
               Done done);
    // The newest work has not been handed back yet.
    bool isPending() const { return m_pending; }

    // The lists of one state, worked out on the calling thread, or the kept
    // ones when they were made from the same state; nothing when `stale`
    // says to stop. Any thread. The lists name records of the task list
    // they were made from; none is copied.
    struct Lists
    {
        TaskRefList visible;
        QList<TaskGroup> groups;
        TaskListCounts counts;
    };
    // The kept lists when they were made from this state. Any thread.
    static std::optional<Lists> kept(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects,
                                     const TaskFilterState &filter, const QDateTime &now);
    static std::optional<Lists> workOut(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects,
                                        const TaskFilterState &filter, const QDateTime &now,
                                        const std::function<bool()> &stale = {});

private:
    QPointer<QObject> m_owner;
    BackgroundRunner m_runner;
    // The newest state's number, read by the running work to stop early.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    bool m_pending = false;
};

#pragma once

#include "data/AreaOption.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// The data behind the tasks screen: every task halvornd reports, the
// projects among them, the areas, and a loading flag. It reloads 100 ms after the last
// gtdDataDidChange of a burst, and carries out the screen's writes through
// GTDOps on worker threads (so the read cache is emptied and the change
// announced), reloading after each success. Loads carry a generation number:
// only the newest load's lists are published. Main thread only.
class TasksViewModel : public QObject
{
    Q_OBJECT
public:
    explicit TasksViewModel(QObject *parent = nullptr);
    ~TasksViewModel() override;

    const QList<TaskItem> &tasks() const { return m_tasks; }
    const QList<ProjectOption> &projects() const { return m_projects; }
    const QList<AreaOption> &areas() const { return m_areas; }
    bool isLoading() const { return m_loading; }
    // Whether any load has published its lists (or setData was called).
    bool hasLoaded() const { return m_loaded; }

    void loadData();
    // Publishes lists as a load would (benchmarks and tests).
    void setData(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects, const QList<AreaOption> &areas);

    // Flips the focus flag; on success the loaded task changes at once.
    void toggleFocus(const TaskItem &task);
    // Completes an open task; a DONE task goes back to TODO.
    void completeTask(const TaskItem &task);
    // Sends only the state (a completion for DONE, a cancellation for
    // CANCELLED).
    void changeState(const TaskItem &task, const QString &state);
    // Moves the task into the project; an empty id takes it out of its
    // project.
    void moveToProject(const TaskItem &task, const QString &projectId);
    void deleteTask(const TaskItem &task);
    void archiveTask(const QString &taskId);
    // Sets or clears the FOCUS property.
    void setFocusProperty(const TaskItem &task, bool focus);
    // One new TODO task per title, in order, then one reload.
    void createTasks(const QStringList &titles);

    // Counts the writes in flight (tests wait for them).
    int pendingWrites() const { return m_pendingWrites; }
    // Whether a reload after an announced change is waiting to start.
    bool reloadScheduled() const { return m_debounce.isActive(); }

Q_SIGNALS:
    void dataChanged();
    void loadingChanged(bool loading);
    void writeFinished(bool success);

private:
    // Runs `work` on a worker; on success reloads (unless told not to) and
    // runs `onSuccess` on the main thread.
    void write(std::function<bool()> work, std::function<void()> onSuccess = {}, bool reload = true);

    QList<TaskItem> m_tasks;
    QList<ProjectOption> m_projects;
    QList<AreaOption> m_areas;
    bool m_loading = false;
    bool m_loaded = false;
    quint64 m_generation = 0;
    int m_pendingWrites = 0;
    QTimer m_debounce;
};

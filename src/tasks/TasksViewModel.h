#pragma once

#include "data/AreaOption.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"

#include <QHash>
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

    // Flips the focus flag; on success the loaded task changes (in a copy
    // of the list made in the background, published as a load's is).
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
    // Whether focus flips that succeeded are still to be put into the
    // loaded list (tests wait for them).
    bool isApplyingFocus() const { return m_applyingFocus || m_tasksFlipSerial != m_flipSerial; }

Q_SIGNALS:
    void dataChanged();
    void loadingChanged(bool loading);
    void writeFinished(bool success);

private:
    // Runs `work` on a worker; on success reloads (unless told not to) and
    // runs `onSuccess` on the main thread.
    void write(std::function<bool()> work, std::function<void()> onSuccess = {}, bool reload = true);

    // A focus flip halvornd took, and the newest load started by then: a
    // list from a later load holds it.
    struct FocusFlip
    {
        QString id;
        bool focus = false;
        quint64 generation = 0;
    };
    // Puts the flips the loaded list lacks into a copy of it made in the
    // background (a copy of 100,000 records held the window), one copy at a
    // time; the copy is published only if the list it was made from is
    // still the loaded one.
    void applyFocusFlips();
    // A load's lists, published once the flips that succeeded since the
    // load started are in its task list (put in in the background).
    void finishLoad(QList<TaskItem> tasks, quint64 generation, QList<ProjectOption> projects, QList<AreaOption> areas);
    void publishLoad(QList<TaskItem> tasks, quint64 generation, QList<ProjectOption> projects, QList<AreaOption> areas);
    // Makes `tasks` the loaded list, from the load of `generation`, holding
    // the flips up to `flipSerial`.
    void publishTasks(QList<TaskItem> tasks, quint64 generation, quint64 flipSerial);
    QHash<QString, bool> focusById() const;
    // Sets the focus of the records named; whether any changed.
    static bool applyFocus(QList<TaskItem> &tasks, const QHash<QString, bool> &focusById);

    QList<TaskItem> m_tasks;
    // The load the loaded list came from, and how often it was replaced.
    quint64 m_tasksGeneration = 0;
    quint64 m_tasksVersion = 0;
    // The focus flips that succeeded and that a load started before them
    // may lack; how many flips succeeded, and how many the loaded list holds.
    QList<FocusFlip> m_focusFlips;
    quint64 m_flipSerial = 0;
    quint64 m_tasksFlipSerial = 0;
    bool m_applyingFocus = false;
    QList<ProjectOption> m_projects;
    QList<AreaOption> m_areas;
    bool m_loading = false;
    bool m_loaded = false;
    quint64 m_generation = 0;
    int m_pendingWrites = 0;
    QTimer m_debounce;
};

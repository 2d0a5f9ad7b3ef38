#include "tasks/TasksViewModel.h"

#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/GTDReads.h"
#include "data/HalvornActionScope.h"
#include "data/InfoLog.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QHash>
#include <QPointer>

#include <future>

TasksViewModel::TasksViewModel(QObject *parent)
    : QObject(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(100);
    connect(&m_debounce, &QTimer::timeout, this, &TasksViewModel::loadData);
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        // Observers may run on the posting thread; the timer lives here.
        QMetaObject::invokeMethod(&m_debounce, qOverload<>(&QTimer::start), Qt::AutoConnection);
    });
}

TasksViewModel::~TasksViewModel()
{
    // The loaded list is let go in the background, as on a reload.
    runInBackground([tasks = std::move(m_tasks)] {});
}

void TasksViewModel::loadData()
{
    // A change announced before now is read by this load: the reload the
    // announcement scheduled would only read the same again (a write's own
    // reload came 100 ms before it and was thrown away).
    m_debounce.stop();
    if (!m_loading) {
        m_loading = true;
        Q_EMIT loadingChanged(true);
    }
    const quint64 generation = ++m_generation;
    QPointer<TasksViewModel> self(this);
    runInBackground([self, generation] {
        // The areas meanwhile; the projects are the task list's own PROJECT
        // headings, the rows halvornd's project list would send again.
        auto areasAsked = std::async(std::launch::async, [] { return GTDReads::listAreas(false); });
        QList<TaskItem> tasks = GTDReads::listTasks(false);
        QList<ProjectOption> projects = ProjectOption::ofTasks(tasks);
        QList<AreaOption> areas = areasAsked.get();
        InfoLog::log(QStringLiteral("[TasksViewModel] Loaded %1 tasks").arg(tasks.size()));
        runOnMain(nullptr, [self, generation, tasks = std::move(tasks), projects = std::move(projects),
                            areas = std::move(areas)]() mutable {
            if (!self || generation != self->m_generation) {
                // A newer load is on its way: this list is let go in the
                // background.
                runInBackground([tasks = std::move(tasks)] {});
                return;
            }
            self->finishLoad(std::move(tasks), generation, std::move(projects), std::move(areas));
        });
    });
}

void TasksViewModel::finishLoad(QList<TaskItem> tasks, quint64 generation, QList<ProjectOption> projects,
                                QList<AreaOption> areas)
{
    // A flip halvornd took before this load started is in its list.
    m_focusFlips.removeIf([generation](const FocusFlip &flip) { return flip.generation < generation; });
    if (m_focusFlips.isEmpty()) {
        publishLoad(std::move(tasks), generation, std::move(projects), std::move(areas));
        return;
    }
    // The list may have been read before the flips that succeeded since
    // this load started: they are put in first (in the background, a copy),
    // so that the rows never show a flip undone.
    QPointer<TasksViewModel> self(this);
    runInBackground([self, tasks = std::move(tasks), focus = focusById(), generation, serial = m_flipSerial,
                     projects = std::move(projects), areas = std::move(areas)]() mutable {
        applyFocus(tasks, focus);
        runOnMain(nullptr, [self, tasks = std::move(tasks), generation, serial, projects = std::move(projects),
                            areas = std::move(areas)]() mutable {
            if (!self || generation != self->m_generation) {
                runInBackground([tasks = std::move(tasks)] {});
                return;
            }
            // Flips that succeeded meanwhile go in too, on the same list.
            if (serial != self->m_flipSerial)
                self->finishLoad(std::move(tasks), generation, std::move(projects), std::move(areas));
            else
                self->publishLoad(std::move(tasks), generation, std::move(projects), std::move(areas));
        });
    });
}

void TasksViewModel::publishLoad(QList<TaskItem> tasks, quint64 generation, QList<ProjectOption> projects,
                                 QList<AreaOption> areas)
{
    // Every flip so far is in the list: any later load starts after them.
    m_focusFlips.clear();
    publishTasks(std::move(tasks), generation, m_flipSerial);
    m_projects = std::move(projects);
    m_areas = std::move(areas);
    m_loading = false;
    m_loaded = true;
    Q_EMIT dataChanged();
    Q_EMIT loadingChanged(false);
}

void TasksViewModel::setData(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects,
                             const QList<AreaOption> &areas)
{
    publishTasks(tasks, ++m_generation, m_flipSerial);
    m_focusFlips.clear();
    m_projects = projects;
    m_areas = areas;
    m_loaded = true;
    const bool wasLoading = m_loading;
    m_loading = false;
    Q_EMIT dataChanged();
    if (wasLoading)
        Q_EMIT loadingChanged(false);
}

void TasksViewModel::write(std::function<bool()> work, std::function<void()> onSuccess, bool reload)
{
    ++m_pendingWrites;
    QPointer<TasksViewModel> self(this);
    runInBackground([self, work = std::move(work), onSuccess = std::move(onSuccess), reload] {
        const bool ok = work();
        runOnMain(self, [self, ok, onSuccess, reload] {
            if (!self)
                return;
            --self->m_pendingWrites;
            if (ok) {
                if (onSuccess)
                    onSuccess();
                if (reload)
                    self->loadData();
            }
            Q_EMIT self->writeFinished(ok);
        });
    });
}

void TasksViewModel::publishTasks(QList<TaskItem> tasks, quint64 generation, quint64 flipSerial)
{
    // The old list is let go in the background (freeing it holds the window).
    runInBackground([old = std::exchange(m_tasks, std::move(tasks))] {});
    m_tasksGeneration = generation;
    m_tasksFlipSerial = flipSerial;
    ++m_tasksVersion;
}

QHash<QString, bool> TasksViewModel::focusById() const
{
    QHash<QString, bool> focus;
    for (const FocusFlip &flip : m_focusFlips)
        focus.insert(flip.id, flip.focus);
    return focus;
}

bool TasksViewModel::applyFocus(QList<TaskItem> &tasks, const QHash<QString, bool> &focusById)
{
    // Found without writing, so the list is copied only if a record
    // changes (and then once).
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const TaskItem &task = tasks.at(i);
        if (const auto it = focusById.constFind(task.id); it != focusById.cend() && *it != task.isFocus)
            changed.append(i);
    }
    for (qsizetype i : std::as_const(changed))
        tasks[i].isFocus = !tasks.at(i).isFocus;
    return !changed.isEmpty();
}

void TasksViewModel::toggleFocus(const TaskItem &task)
{
    const bool focus = !task.isFocus;
    const QString id = task.id;
    const QString taskId = task.taskId;
    write([taskId, focus] { return GTDOps::shared().setTaskFocus(taskId, focus); },
          [this, id, focus] {
              m_focusFlips.append(FocusFlip{id, focus, m_generation});
              ++m_flipSerial;
              applyFocusFlips();
          },
          false);
}

void TasksViewModel::applyFocusFlips()
{
    if (m_applyingFocus || m_tasksFlipSerial == m_flipSerial)
        return;
    if (m_focusFlips.isEmpty()) {
        m_tasksFlipSerial = m_flipSerial;
        return;
    }
    m_applyingFocus = true;
    QPointer<TasksViewModel> self(this);
    runInBackground([self, tasks = m_tasks, focus = focusById(), version = m_tasksVersion,
                     serial = m_flipSerial]() mutable {
        const bool changed = applyFocus(tasks, focus);
        runOnMain(nullptr, [self, tasks = std::move(tasks), changed, version, serial]() mutable {
            if (!self) {
                runInBackground([tasks = std::move(tasks)] {});
                return;
            }
            self->m_applyingFocus = false;
            if (version != self->m_tasksVersion || !changed) {
                // Replaced meanwhile (a load's list gets the flips it may
                // lack before it is published), or nothing to change.
                runInBackground([tasks = std::move(tasks)] {});
                if (version == self->m_tasksVersion)
                    self->m_tasksFlipSerial = serial;
            } else {
                self->publishTasks(std::move(tasks), self->m_tasksGeneration, serial);
                Q_EMIT self->dataChanged();
            }
            // Flips that succeeded meanwhile.
            self->applyFocusFlips();
        });
    });
}

void TasksViewModel::completeTask(const TaskItem &task)
{
    const QString taskId = task.taskId;
    const bool reopen = task.state == QLatin1String("DONE");
    write([taskId, reopen] {
        return reopen ? GTDOps::shared().setTaskState(taskId, QStringLiteral("TODO")) : GTDOps::shared().completeTask(taskId);
    });
}

void TasksViewModel::changeState(const TaskItem &task, const QString &state)
{
    const QString taskId = task.taskId;
    write([taskId, state] {
        GTDOps::TaskUpdate update;
        update.state = state;
        return GTDOps::shared().updateTask(taskId, update);
    });
}

void TasksViewModel::moveToProject(const TaskItem &task, const QString &projectId)
{
    const QString taskId = task.taskId;
    write([taskId, projectId] { return GTDOps::shared().moveTaskToProject(taskId, projectId); });
}

void TasksViewModel::deleteTask(const TaskItem &task)
{
    const QString taskId = task.taskId;
    write([taskId] { return GTDOps::shared().deleteTask(taskId, true); });
}

void TasksViewModel::archiveTask(const QString &taskId)
{
    write([taskId] { return GTDOps::shared().archiveTask(taskId); });
}

void TasksViewModel::setFocusProperty(const TaskItem &task, bool focus)
{
    const QString taskId = task.taskId;
    write([taskId, focus] {
        return GTDOps::shared().setTaskProperty(taskId, QStringLiteral("FOCUS"), focus ? QStringLiteral("t") : QString());
    });
}

void TasksViewModel::createTasks(const QStringList &titles)
{
    if (titles.isEmpty())
        return;
    write([titles] {
        // One action on the pasted lines: pasted again after a time-out, they
        // repeat the first try's request ids and are not created twice.
        const HalvornActionScope paste(QStringLiteral("pasteTasks"), titles);
        bool any = false;
        // A failed line does not stop the others.
        for (const QString &title : titles)
            any = GTDOps::shared().createTask(title, QStringLiteral("TODO")).has_value() || any;
        return any;
    });
}

#include "moc_TasksViewModel.cpp"

#include "tasks/TasksViewModel.h"

#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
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
        auto areasAsked = std::async(std::launch::async, [] { return GTDOps::shared().listAreas(false); });
        QList<TaskItem> tasks = GTDOps::shared().listTasks(false);
        QList<ProjectOption> projects = ProjectOption::ofTasks(tasks);
        QList<AreaOption> areas = areasAsked.get();
        InfoLog::log(QStringLiteral("[TasksViewModel] Loaded %1 tasks").arg(tasks.size()));
        runOnMain(self, [self, generation, tasks = std::move(tasks), projects = std::move(projects),
                         areas = std::move(areas)]() mutable {
            if (!self || generation != self->m_generation)
                return;
            self->publishTasks(std::move(tasks), generation);
            self->m_projects = std::move(projects);
            self->m_areas = std::move(areas);
            self->m_loading = false;
            self->m_loaded = true;
            Q_EMIT self->dataChanged();
            Q_EMIT self->loadingChanged(false);
        });
    });
}

void TasksViewModel::setData(const QList<TaskItem> &tasks, const QList<ProjectOption> &projects,
                             const QList<AreaOption> &areas)
{
    publishTasks(tasks, ++m_generation);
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

void TasksViewModel::publishTasks(QList<TaskItem> tasks, quint64 generation)
{
    // The old list is let go in the background (freeing it holds the window).
    runInBackground([old = std::exchange(m_tasks, std::move(tasks))] {});
    m_tasksGeneration = generation;
    ++m_tasksVersion;
}

void TasksViewModel::toggleFocus(const TaskItem &task)
{
    const bool focus = !task.isFocus;
    const QString id = task.id;
    const QString taskId = task.taskId;
    write([taskId, focus] { return GTDOps::shared().setTaskFocus(taskId, focus); },
          [this, id, focus] {
              m_focusFlips.append(FocusFlip{id, focus, m_generation});
              applyFocusFlips();
          },
          false);
}

void TasksViewModel::applyFocusFlips()
{
    // A flip a newer load has read from halvornd is in its list already.
    m_focusFlips.removeIf([this](const FocusFlip &flip) { return flip.generation < m_tasksGeneration; });
    if (m_applyingFocus || m_focusFlips.isEmpty())
        return;
    m_applyingFocus = true;
    QPointer<TasksViewModel> self(this);
    runInBackground([self, tasks = m_tasks, flips = std::exchange(m_focusFlips, {}), version = m_tasksVersion]() mutable {
        QHash<QString, bool> focusById;
        for (const FocusFlip &flip : std::as_const(flips))
            focusById.insert(flip.id, flip.focus);
        // Found without writing, so the list is copied only if a record
        // changes (and then once, here).
        QList<qsizetype> changed;
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            const TaskItem &task = tasks.at(i);
            if (const auto it = focusById.constFind(task.id); it != focusById.cend() && *it != task.isFocus)
                changed.append(i);
        }
        for (qsizetype i : std::as_const(changed))
            tasks[i].isFocus = focusById.value(tasks.at(i).id);
        runOnMain(nullptr, [self, tasks = std::move(tasks), flips = std::move(flips), version,
                            any = !changed.isEmpty()]() mutable {
            if (!self) {
                runInBackground([tasks = std::move(tasks)] {});
                return;
            }
            self->m_applyingFocus = false;
            if (version != self->m_tasksVersion) {
                // The list was replaced meanwhile: the flips go onto the new
                // one, before any that came since.
                runInBackground([tasks = std::move(tasks)] {});
                self->m_focusFlips = flips + self->m_focusFlips;
            } else if (any) {
                self->publishTasks(std::move(tasks), self->m_tasksGeneration);
                Q_EMIT self->dataChanged();
            }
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
        bool any = false;
        // A failed line does not stop the others.
        for (const QString &title : titles)
            any = GTDOps::shared().createTask(title, QStringLiteral("TODO")).has_value() || any;
        return any;
    });
}

#include "moc_TasksViewModel.cpp"

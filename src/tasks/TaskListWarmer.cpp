#include "tasks/TaskListWarmer.h"

#include "data/GTDChangeInfo.h"
#include "data/GTDReads.h"
#include "data/inboxsources/ReminderListSetting.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "tasks/TaskListWorker.h"
#include "tasks/TasksPageWarmup.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>

namespace {

// How long after the last change of a burst the lists are worked out again.
constexpr int burstEndMs = 2000;

} // namespace

TaskListWarmer::TaskListWarmer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TaskListWarmer::warm);
}

void TaskListWarmer::start(int firstDelayMs)
{
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        // Observers may run on the posting thread; the timer lives here.
        QMetaObject::invokeMethod(this, [this] { m_timer.start(burstEndMs); }, Qt::AutoConnection);
    });
    m_timer.start(firstDelayMs);
}

void TaskListWarmer::warm()
{
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    QPointer<TaskListWarmer> self(this);
    // Nobody waits for these lists yet: they are worked out at a low
    // priority, behind the window and the loads a user waits for.
    runInBackgroundLowPriority([self] {
        const QList<TaskItem> tasks = GTDReads::listTasks(false);
        const QList<ProjectOption> projects = ProjectOption::ofTasks(tasks);
        TaskFilterState filter;
        filter.enabledReminderLists = ReminderListSetting::enabledLists().value_or(QSet<QString>());
        if (!tasks.isEmpty())
            TaskListWorker::workOut(tasks, projects, filter, QDateTime::currentDateTime());
        runOnMain(self, [self] {
            if (!self)
                return;
            self->m_running = false;
            ++self->m_warmed;
            if (!self->m_pageWarmup && qobject_cast<QApplication *>(QCoreApplication::instance())) {
                self->m_pageWarmup = new TasksPageWarmup(self);
                self->m_pageWarmup->start();
            }
            if (std::exchange(self->m_again, false))
                self->warm();
        });
    });
}

#include "moc_TaskListWarmer.cpp"

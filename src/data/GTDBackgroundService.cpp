/*
 * Drives periodic reloads with two repeating timers that live on the service's own thread.
 * Starting, stopping and refreshing on demand are passed to that thread and waited for, so the
 * timers are created and stopped where they run. The lock covers only the status fields, which
 * status() may read from another thread.
 */
#include "data/GTDBackgroundService.h"

#include "data/GTDDataService.h"
#include "data/InfoLog.h"
#include "data/mail/IMAPCache.h"
#include "platform/Dispatch.h"

#include <QDebug>
#include <QThread>

namespace {

using InfoLog::log;

} // namespace

GTDBackgroundService::GTDBackgroundService()
    : GTDBackgroundService(Intervals{})
{
}

GTDBackgroundService::GTDBackgroundService(Intervals intervals)
    : m_intervals(intervals)
{
}

GTDBackgroundService &GTDBackgroundService::shared()
{
    static GTDBackgroundService *instance = [] {
        auto *service = new GTDBackgroundService;
        adoptOnMainThread(service);   // its refresh timers run there
        return service;
    }();
    return *instance;
}

void GTDBackgroundService::onServiceThread(const std::function<void()> &job)
{
    // A blocking queued call to the current thread would deadlock, so the job runs directly there.
    // From elsewhere, the service's thread must be running its event loop or the caller waits
    // forever.
    if (QThread::currentThread() == thread())
        job();
    else
        QMetaObject::invokeMethod(this, job, Qt::BlockingQueuedConnection);
}

QTimer *GTDBackgroundService::makeTask(double seconds, void (GTDBackgroundService::*tick)())
{
    auto *timer = new QTimer(this);
    // Seconds become milliseconds: 30.0 gives 30000. The first tick comes one full interval after
    // the start.
    timer->setInterval(int(seconds * 1000));
    connect(timer, &QTimer::timeout, this, tick);
    timer->start();
    return timer;
}

void GTDBackgroundService::start()
{
    onServiceThread([this] {
        // Held across the check and the set-up, so a second start cannot add another pair of
        // timers.
        std::lock_guard guard(m_lock);
        if (m_isRunning)
            return;
        m_isRunning = true;
        m_gtdRefreshTask = makeTask(m_intervals.gtd, &GTDBackgroundService::refreshGTD);
        m_imapRefreshTask = makeTask(m_intervals.imap, &GTDBackgroundService::refreshIMAP);
        log(QStringLiteral("[GTDBackgroundService] Started background refresh service"));
    });
}

void GTDBackgroundService::stop()
{
    onServiceThread([this] {
        {
            std::lock_guard guard(m_lock);
            m_isRunning = false;
        }
        // Handles that were never set or are already cleared are skipped, so stopping twice is
        // harmless.
        for (QPointer<QTimer> *task : {&m_gtdRefreshTask, &m_calendarRefreshTask, &m_imapRefreshTask}) {
            if (*task) {
                (*task)->stop();
                (*task)->deleteLater();
            }
            *task = nullptr;
        }
        log(QStringLiteral("[GTDBackgroundService] Stopped background refresh service"));
    });
}

void GTDBackgroundService::refreshNow()
{
    onServiceThread([this] {
        refreshGTD();
        refreshIMAP();
    });
}

void GTDBackgroundService::refreshGTD()
{
    GTDDataService &service = GTDDataService::shared();
    // Runs directly when already on the data service's thread and is queued otherwise, so the time
    // noted below can be that of the request, not of a finished reload.
    QMetaObject::invokeMethod(&service, [&service] { service.refresh(); }, Qt::AutoConnection);
    std::lock_guard guard(m_lock);
    m_lastGTDRefresh = QDateTime::currentDateTime();
}

void GTDBackgroundService::refreshIMAP()
{
    IMAPCache::shared().refreshInBackground();
}

GTDBackgroundService::Status GTDBackgroundService::status() const
{
    std::lock_guard guard(m_lock);
    return Status{m_isRunning, m_lastGTDRefresh, m_lastCalendarRefresh};
}

void GTDBackgroundService::shutdown()
{
    // Queued even on the service's own thread, so the stop happens only once that thread's event
    // loop gets to it.
    QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
}

bool GTDBackgroundService::hasRefreshTasks() const
{
    return m_gtdRefreshTask || m_calendarRefreshTask || m_imapRefreshTask;
}

#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <mutex>
#include <optional>

// Holder of Tarsel's periodic background refreshes. While running it
// reloads the GTD data service every 30 s and refreshes the IMAP cache in
// the background every 300 s. Calendar events are read on demand through
// their 30-second read cache, so there is no calendar refresh to run:
// the calendar task stays absent and lastCalendarRefresh is never set.
//
// The service works like an actor on the thread that created it (the main
// thread): start(), stop() and refreshNow() run there one at a time; called
// from another thread they are handed over and waited for. shutdown()
// hands stop() over without waiting, from any thread.
class GTDBackgroundService : public QObject
{
public:
    struct Intervals {
        double gtd = 30.0;        // seconds
        double imap = 300.0;
        double calendar = 60.0;
    };
    struct Status {
        bool isRunning = false;
        std::optional<QDateTime> lastGTDRefresh;
        std::optional<QDateTime> lastCalendarRefresh;
    };

    GTDBackgroundService();
    explicit GTDBackgroundService(Intervals intervals);
    static GTDBackgroundService &shared();

    double gtdRefreshInterval() const { return m_intervals.gtd; }
    double imapRefreshInterval() const { return m_intervals.imap; }
    double calendarRefreshInterval() const { return m_intervals.calendar; }

    // Begins the periodic refreshes; a service that runs stays as it is.
    void start();
    // Ends them: cancels the refresh tasks, clears their handles and logs.
    void stop();
    // Reloads the GTD data service and starts an IMAP cache refresh now.
    void refreshNow();
    Status status() const;
    // Hands stop() over to the service's thread and returns at once.
    void shutdown();

    // Whether a periodic task is present (tests).
    bool hasRefreshTasks() const;

private:
    // Runs `job` on the service's thread and waits for it.
    void onServiceThread(const std::function<void()> &job);
    QTimer *makeTask(double seconds, void (GTDBackgroundService::*tick)());
    void refreshGTD();
    void refreshIMAP();

    const Intervals m_intervals;
    QPointer<QTimer> m_gtdRefreshTask;
    QPointer<QTimer> m_calendarRefreshTask;
    QPointer<QTimer> m_imapRefreshTask;
    mutable std::mutex m_lock;   // guards the status fields for readers
    bool m_isRunning = false;
    std::optional<QDateTime> m_lastGTDRefresh;
    std::optional<QDateTime> m_lastCalendarRefresh;
};

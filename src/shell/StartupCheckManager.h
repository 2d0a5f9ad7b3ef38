#pragma once

#include "shell/DaemonManager.h"
#include "shell/StartupCheck.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// Runs the six start-up checks one after another on a worker thread:
// halvornd answers "gtd metrics" with "next" (critical), halvorn-bridge
// answers "bridge ping", the index database exists (critical), the GTD folder
// (the root halvornd is configured with, else ~/Documents/GTD) exists
// (critical), calendars and reminder lists can be read. The daemons are
// started beside the checks: halvornd answers only once its first scan is
// done, and halvorn-bridge is launched a moment after halvornd. So while a
// daemon runs or is on its way, a check of it asks again for a while
// (the patience) before it fails: the daemon and bridge checks until they
// pass, the calendar and reminders checks until halvorn-bridge answers at
// all. All six always run; each outcome is logged ("[startup] check bridge:
// passed", "... failed: <reason>") and every change is published on the main
// thread. At the end isComplete becomes true and needsSetup tells whether a
// critical check failed. Each probe is bounded by its client's time limit.
class StartupCheckManager : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int leadIn = 300;   // before the first check
        int perCheck = 150; // before each probe
        int leadOut = 300;  // after the last check
        int daemonPatience = 30000; // how long a check of a daemon on its way asks again
    };

    // What one probe found; `answered` is false when the daemon asked gave
    // no answer at all.
    struct Outcome
    {
        bool passed = false;
        QString reason; // why it failed
        bool answered = true;
    };
    // Whether a daemon runs or is on its way; by default, whether its pid
    // file names a living process.
    using OnItsWay = std::function<bool(DaemonManager::Daemon)>;

    explicit StartupCheckManager(QObject *parent = nullptr);

    void setTiming(Timing timing) { m_timing = timing; }
    void setOnItsWay(OnItsWay onItsWay) { m_onItsWay = std::move(onItsWay); }
    static bool pidFileProcessLives(DaemonManager::Daemon daemon);

    const QList<StartupCheck> &checks() const { return m_checks; }
    bool isComplete() const { return m_isComplete; }
    bool needsSetup() const { return m_needsSetup; }
    QString currentStatus() const { return m_currentStatus; }

    // Starts the sequence on a worker thread and returns at once.
    void runAllChecks();

    // The probes, synchronous (any thread).
    static Outcome probeDaemon();
    static Outcome probeBridge();
    static Outcome probeDatabase();
    static Outcome probeGTDDir();
    static Outcome probeCalendar(const QString &module, const QString &cmd, const QString &key);
    static bool checkDaemon() { return probeDaemon().passed; }
    static bool checkBridge() { return probeBridge().passed; }
    static bool checkDatabase() { return probeDatabase().passed; }
    static bool checkGTDDir() { return probeGTDDir().passed; }
    static bool checkCalendar(const QString &module, const QString &cmd, const QString &key)
    {
        return probeCalendar(module, cmd, key).passed;
    }

Q_SIGNALS:
    void checksChanged();
    void currentStatusChanged(const QString &status);
    void completed(bool needsSetup);

private:
    void setStatus(const QString &id, StartupCheck::Status status);

    QList<StartupCheck> m_checks;
    bool m_isComplete = false;
    bool m_needsSetup = false;
    QString m_currentStatus = QStringLiteral("Initializing...");
    Timing m_timing;
    OnItsWay m_onItsWay = &StartupCheckManager::pidFileProcessLives;
};

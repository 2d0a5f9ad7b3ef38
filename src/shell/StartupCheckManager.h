#pragma once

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
// started just before the checks and halvornd answers only once its first
// scan is done, so while halvornd's process lives the daemon check asks again
// for a while before it fails. All six always run; every change is published on the main thread.
// At the end isComplete becomes true and needsSetup tells whether a critical
// check failed. Each probe is bounded by its client's time limit.
class StartupCheckManager : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int leadIn = 300;   // before the first check
        int perCheck = 150; // before each probe
        int leadOut = 300;  // after the last check
        int daemonPatience = 30000; // how long the daemon check asks again
    };

    explicit StartupCheckManager(QObject *parent = nullptr);

    void setTiming(Timing timing) { m_timing = timing; }

    const QList<StartupCheck> &checks() const { return m_checks; }
    bool isComplete() const { return m_isComplete; }
    bool needsSetup() const { return m_needsSetup; }
    QString currentStatus() const { return m_currentStatus; }

    // Starts the sequence on a worker thread and returns at once.
    void runAllChecks();

    // The probes, synchronous (any thread).
    static bool checkDaemon();
    static bool checkBridge();
    static bool checkDatabase();
    static bool checkGTDDir();
    static bool checkCalendar(const QString &module, const QString &cmd, const QString &key);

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
};

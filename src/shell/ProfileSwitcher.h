#pragma once

#include "platform/Notification.h"

#include <QObject>
#include <QPointer>
#include <functional>

class DaemonManager;
class GTDStore;

// Restarts halvornd after the settings window switched the GTD profile, then
// makes every screen reload. halvornd is stopped and started again through
// the supervisor, so it stays supervised and is stopped at quit. One second
// after the stop it is started; up to 30 probes 100 ms apart wait for its
// answer to "gtd metrics"; then up to eleven readiness checks 0.2 s apart;
// when ready the read cache is emptied, the sections store
// refreshed and gtdDataDidChange, then
// gtdProfileSwitched are posted. Probes run off the main thread, each bounded
// by the client's time limit. A newer switch supersedes one still running.
class ProfileSwitcher : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int restartDelay = 1000;
        int pollInterval = 100;
        int pollAttempts = 30;
        int readyInterval = 200;
        int readyAttempts = 10; // after the first check
    };
    // True when halvornd answers; runs on a worker thread.
    using Probe = std::function<bool()>;

    explicit ProfileSwitcher(DaemonManager *daemons, QObject *parent = nullptr);

    void setTiming(Timing timing) { m_timing = timing; }
    void setProbe(Probe probe) { m_probe = std::move(probe); }
    // The sections store refreshed once halvornd answers after a switch.
    void setStore(GTDStore *store);

    // True when halvornd's socket file exists and it answers a metrics request.
    static bool checkDaemonConnection();

    void handleProfileChange(const Notification &notification);
    // Abandons a switch in progress (quit).
    void cancel();

Q_SIGNALS:
    // The end of a switch: true when the data was refreshed.
    void finished(bool refreshed);

private:
    void startBundledDaemon(quint64 generation);
    void poll(quint64 generation, int attempt);
    void waitForDaemonAndRefresh(quint64 generation, int attempts);
    void probeThen(quint64 generation, std::function<void(bool)> next);
    void fail(const QString &message);

    DaemonManager *m_daemons;
    Timing m_timing;
    Probe m_probe;
    QPointer<GTDStore> m_store;
    quint64 m_generation = 0;
};

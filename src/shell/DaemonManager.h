#pragma once

#include "platform/ChildProcess.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <chrono>
#include <optional>

// Starts, watches and stops Tarsel's two children, halvornd and
// halvorn-bridge, found in the resources folder. Each child's output goes to
// a log file and its process id to a pid file under ~/.cache/halvorn. A child
// that ends with an exit status other than 0, and not by SIGTERM, is launched
// again after a delay that doubles with each crash in a row (2 s, 4 s, 8 s...);
// after five relaunches that all crashed again it is left stopped and
// `gaveUp` names it and its log; when the last run ended with a status of its
// own rather than by a signal, the child refused to start (its fatal start-up
// errors end it with status 1), and `gaveUp` says so with the last line of
// its log, which gives the reason. A child that ran a minute before crashing
// starts the count afresh. A health check every 30 seconds relaunches a child
// that stopped being alive. Everything runs on the thread that owns the
// supervisor (the main thread), but for the pid files' writes, which have a
// thread of their own. The children are started to end with Tarsel:
// if Tarsel dies abruptly they get SIGTERM from the kernel instead of running
// on as orphans (ChildProcess forks them on its process-lifetime launcher
// thread, whichever thread starts them).
class DaemonManager : public QObject
{
    Q_OBJECT
public:
    enum class Daemon { Halvornd, Bridge };

    struct Settings
    {
        QString resourcesDir; // empty: the application's resources folder
        QString cacheDir;     // pid files, logs and the sockets looked for
        std::chrono::milliseconds launchGap{1000};
        std::chrono::milliseconds relaunchDelay{2000}; // after the first crash; doubles
        int maxRelaunches = 5;                         // in a row, then the child stays down
        std::chrono::milliseconds stableRun{60000};    // a run this long resets the count
        std::chrono::milliseconds healthInterval{30000};
        // A stop returns within stopBound per daemon, whether or not the
        // kernel lets the process go: SIGKILL comes after the stop grace,
        // then the process is waited for a moment more (ChildProcess::killWait),
        // and the rest of the stop takes the time left.
        static constexpr std::chrono::milliseconds stopBound{2000};
        static constexpr std::chrono::milliseconds standardStopGrace{1800};
        std::chrono::milliseconds stopGrace = standardStopGrace;
        // After a daemon's launch, requests that find its socket not yet
        // listening wait this long for it (off the main thread); 0: they
        // fail at once. The standard settings wait 15 s.
        std::chrono::milliseconds startGrace{0};

        // ~/.cache/halvorn under the current home, the standard delays.
        static Settings standard();
    };

    static DaemonManager &shared();

    explicit DaemonManager(Settings settings = Settings::standard(), QObject *parent = nullptr);
    // Stops any child still running, so none outlives its supervisor.
    ~DaemonManager() override;

    // Launches halvornd; after the launch gap (a timer: the thread is not
    // held) launches halvorn-bridge and starts the health check, then emits
    // allStarted. Does nothing while children already run or are starting.
    void startAll();
    // The daemons are about to be started (startAll follows): from now on a
    // request that finds a daemon's socket not yet listening waits for it,
    // as after its launch (for the start grace; not at all without one).
    void expectStart();
    // Stops halvorn-bridge, then halvornd (SIGTERM, SIGKILL after the grace
    // period) without relaunching either, and removes their pid files.
    void stopAll();
    // Compares each child's liveness with its flag; relaunches a child that
    // went from alive to not alive.
    void performHealthCheck();
    // Stops one child without a relaunch (a profile switch restarts
    // halvornd this way, so it stays supervised).
    void stop(Daemon daemon);
    // Launches one child unless it runs already, also one left stopped
    // after crashing; false when it cannot start.
    bool start(Daemon daemon);
    // The executable of a child in the resources folder.
    QString executablePath(Daemon daemon) const;

    bool halvorndRunning() const { return m_halvornd.running; }
    // Whether the child runs or is on its way (halvorn-bridge waiting for its
    // launch after halvornd's): a request it does not answer yet may be
    // answered soon. Any thread: the start-up checks ask from theirs.
    bool isRunningOrStarting(Daemon daemon) const;
    // The same answer for a worker that may outlive this manager: it holds
    // the flags themselves, not the manager.
    std::function<bool(Daemon)> runningOrStartingProbe() const;
    bool bridgeRunning() const { return m_bridge.running; }
    std::optional<QString> lastError() const { return m_lastError; }
    bool isHealthMonitoring() const { return m_healthTimer.isActive(); }
    // Left stopped after crashing at every relaunch.
    bool hasGivenUp(Daemon daemon) const { return child(daemon).givenUp; }
    // The process id of the child launched last, 0 when there is none.
    qint64 pid(Daemon daemon) const;

    QString pidPath(Daemon daemon) const;
    QString logPath(Daemon daemon) const;
    QString socketPath(Daemon daemon) const;

Q_SIGNALS:
    void runningChanged(DaemonManager::Daemon daemon, bool running);
    void lastErrorChanged(const QString &error);
    void launched(DaemonManager::Daemon daemon, qint64 pid);
    void allStarted();
    // The child crashed after every relaunch and is left stopped.
    // `wouldNotStart`: its last run ended with a status of its own (it
    // refused to start), `exitStatus`; `lastLogLine` is the last line it
    // wrote.
    void gaveUp(DaemonManager::Daemon daemon, const QString &name, const QString &logPath, bool wouldNotStart,
                const QString &lastLogLine, int exitStatus = 0);

private:
    struct Child
    {
        Daemon daemon;
        QString name;       // in log lines
        QString healthName; // in the health-check lines
        QString executable;
        QStringList arguments;
        QString logPath;
        QString pidPath;
        QString socketPath;
        ChildProcess *process = nullptr;
        bool running = false;
        int crashes = 0;          // abnormal ends in a row
        bool givenUp = false;     // left stopped after too many crashes
        QElapsedTimer sinceLaunch;
    };

    Child &child(Daemon daemon);
    const Child &child(Daemon daemon) const;
    bool launch(Child &c, bool afterCrash);
    void onFinished(Child &c, ChildProcess *process, const ChildExit &exit);
    void stopChild(Child &c);
    void setRunning(Child &c, bool running);
    void setLastError(const QString &error);
    // The pid file is written on the pid files' own thread, after the
    // writes and removals asked before it.
    void writePidFile(qint64 pid, const QString &path);
    // Removes the pid file once the writes asked before are done, so none
    // of them brings it back.
    void removePidFile(const QString &path);
    void setupCacheDirectory();
    // Copies what isRunningOrStarting() answers, after every change of it.
    void publishRunningOrStarting();

    Settings m_settings;
    Child m_halvornd;
    Child m_bridge;
    QTimer m_healthTimer;
    std::optional<QString> m_lastError;
    // Raised by stopAll so relaunches scheduled before it are dropped.
    quint64 m_generation = 0;
    bool m_bridgePending = false; // halvornd launched, the bridge waits its turn
    struct OnItsWay
    {
        std::atomic<bool> halvornd{false};
        std::atomic<bool> bridge{false};
    };
    std::shared_ptr<OnItsWay> m_onItsWay = std::make_shared<OnItsWay>();
    // One thread: a write waits for the disk (it is synced before it takes
    // the file's name), and the thread that launches the children is the
    // window's.
    QThreadPool m_pidFileWriter;
};

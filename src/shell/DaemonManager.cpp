#include "shell/DaemonManager.h"

#include "base/Logger.h"
#include "base/Resources.h"
#include "data/DaemonExchange.h"
#include "platform/MallocTunables.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <csignal>

namespace {

void info(const QString &message)
{
    Logger::log(QStringLiteral("[DaemonManager] ") + message, LogLevel::Info, LogCategory::Daemon);
}

void failure(const QString &message)
{
    Logger::log(QStringLiteral("[DaemonManager] ") + message, LogLevel::Error, LogCategory::Daemon);
}

// Begins the line written into a child's log before each relaunch.
constexpr char relaunchMark[] = "----- relaunched by Tarsel at ";

// Ended normally (status 0) or on purpose (SIGTERM): not a crash.
bool endedCleanly(const ChildExit &exit)
{
    if (exit.kind == ChildExit::Kind::Exited)
        return exit.code == 0;
    return exit.code == SIGTERM;
}

// The last line a child wrote to its log (Tarsel's own relaunch marks left
// out), from its last few KiB; empty when there is none.
QString lastLogLine(const QString &path)
{
    constexpr qint64 tail = 4096;
    // Only a regular file is read: whatever else stands under its name must
    // not hold the window.
    QFile log(path);
    if (!RegularFile::open(log))
        return {};
    const qint64 size = log.size();
    if (size > tail && !log.seek(size - tail))
        return {};
    const QList<QByteArray> lines = log.read(tail).split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray trimmed = line->trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(relaunchMark))
            return QString::fromUtf8(trimmed);
    }
    return {};
}

} // namespace

// A daemon has the 1.5 s it takes to end after SIGTERM before SIGKILL comes,
// and a stop still returns within its bound.
static_assert(DaemonManager::Settings::standardStopGrace > std::chrono::milliseconds(1500));
static_assert(DaemonManager::Settings::standardStopGrace + ChildProcess::killWait < DaemonManager::Settings::stopBound);

DaemonManager::Settings DaemonManager::Settings::standard()
{
    Settings s;
    s.cacheDir = QDir::homePath() + QStringLiteral("/.cache/halvorn");
    s.startGrace = std::chrono::seconds(15);
    return s;
}

DaemonManager &DaemonManager::shared()
{
    // Never destroyed: the quit sequence stops the children explicitly.
    static DaemonManager *instance = new DaemonManager;
    return *instance;
}

DaemonManager::DaemonManager(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    const QString dir = m_settings.cacheDir + QLatin1Char('/');
    m_halvornd = Child{Daemon::Halvornd,
                       QStringLiteral("halvornd"),
                       QStringLiteral("halvornd"),
                       QStringLiteral("halvornd"),
                       {QStringLiteral("--http"), QStringLiteral("--reminders")},
                       dir + QStringLiteral("halvornd-daemon-manager.log"),
                       dir + QStringLiteral("halvornd.pid"),
                       dir + QStringLiteral("halvorn.sock")};
    m_bridge = Child{Daemon::Bridge,
                     QStringLiteral("halvorn-bridge"),
                     QStringLiteral("bridge"),
                     QStringLiteral("halvorn-bridge"),
                     {QStringLiteral("daemon")},
                     dir + QStringLiteral("halvorn-bridge-daemon-manager.log"),
                     dir + QStringLiteral("halvorn-bridge.pid"),
                     dir + QStringLiteral("halvorn-bridge.sock")};
    m_pidFileWriter.setMaxThreadCount(1);
    m_healthTimer.setInterval(m_settings.healthInterval);
    connect(&m_healthTimer, &QTimer::timeout, this, &DaemonManager::performHealthCheck);
    setupCacheDirectory();
}

DaemonManager::~DaemonManager()
{
    ++m_generation;
    m_healthTimer.stop();
    stopChild(m_bridge);
    stopChild(m_halvornd);
}

DaemonManager::Child &DaemonManager::child(Daemon daemon)
{
    return daemon == Daemon::Halvornd ? m_halvornd : m_bridge;
}

const DaemonManager::Child &DaemonManager::child(Daemon daemon) const
{
    return daemon == Daemon::Halvornd ? m_halvornd : m_bridge;
}

qint64 DaemonManager::pid(Daemon daemon) const
{
    const Child &c = child(daemon);
    return c.process ? c.process->pid() : 0;
}

QString DaemonManager::pidPath(Daemon daemon) const { return child(daemon).pidPath; }
QString DaemonManager::logPath(Daemon daemon) const { return child(daemon).logPath; }
QString DaemonManager::socketPath(Daemon daemon) const { return child(daemon).socketPath; }

void DaemonManager::setupCacheDirectory()
{
    // The folder holds the daemons' sockets: private to the user when we make it.
    if (QFileInfo::exists(m_settings.cacheDir))
        return;
    if (QDir().mkpath(m_settings.cacheDir))
        QFile::setPermissions(m_settings.cacheDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner);
}

void DaemonManager::expectStart()
{
    if (m_settings.startGrace.count() <= 0)
        return;
    for (const Child *c : {&m_halvornd, &m_bridge})
        if (!(c->process && c->process->isRunning()))
            DaemonExchange::expectServer(c->socketPath, m_settings.startGrace);
}

void DaemonManager::startAll()
{
    const auto alive = [](const Child &c) { return c.process && c.process->isRunning(); };
    if (alive(m_halvornd) || alive(m_bridge) || m_healthTimer.isActive() || m_bridgePending) {
        info(QStringLiteral("Daemons already started, ignoring a second start"));
        return;
    }
    info(QStringLiteral("Starting all daemons..."));
    for (Child *c : {&m_halvornd, &m_bridge}) {
        c->crashes = 0;
        c->givenUp = false;
    }
    if (!launch(m_halvornd, false)) {
        // Nobody is to wait for either any more.
        DaemonExchange::expectServer(m_halvornd.socketPath, {});
        DaemonExchange::expectServer(m_bridge.socketPath, {});
        failure(QStringLiteral("Failed to start halvornd"));
        setLastError(QStringLiteral("Failed to start halvornd daemon"));
        return;
    }
    // Gives halvornd a moment before the bridge starts, without holding the
    // main thread (the first window is on screen by now). A request to the
    // bridge meanwhile waits for it, as after its launch.
    m_bridgePending = true;
    if (m_settings.startGrace.count() > 0)
        DaemonExchange::expectServer(m_bridge.socketPath, m_settings.startGrace + m_settings.launchGap);
    publishRunningOrStarting();
    const quint64 generation = m_generation;
    QTimer::singleShot(m_settings.launchGap, this, [this, generation] {
        if (generation != m_generation)
            return; // stopped meanwhile (which ended the wait for the launch)
        // Still on its way until the launch has marked it running: a start-up
        // check asking meanwhile must not find it neither running nor coming.
        const bool launched = launch(m_bridge, false);
        m_bridgePending = false;
        publishRunningOrStarting();
        if (!launched) {
            DaemonExchange::expectServer(m_bridge.socketPath, {});
            failure(QStringLiteral("Failed to start halvorn-bridge"));
            setLastError(QStringLiteral("Failed to start halvorn-bridge daemon"));
            return;
        }
        m_healthTimer.start();
        info(QStringLiteral("All daemons started successfully"));
        Q_EMIT allStarted();
    });
}

QString DaemonManager::executablePath(Daemon daemon) const
{
    const QString resources = m_settings.resourcesDir.isEmpty() ? Resources::directory()
                                                                : m_settings.resourcesDir;
    if (resources.isEmpty())
        return {};
    return resources + QLatin1Char('/') + child(daemon).executable;
}

void DaemonManager::stop(Daemon daemon)
{
    Child &c = child(daemon);
    stopChild(c);
    removePidFile(c.pidPath);
    setRunning(c, false);
}

bool DaemonManager::start(Daemon daemon)
{
    Child &c = child(daemon);
    if (c.process && c.process->isRunning())
        return true;
    c.crashes = 0;
    c.givenUp = false;
    return launch(c, false);
}

bool DaemonManager::launch(Child &c, bool afterCrash)
{
    const QString path = executablePath(c.daemon);
    if (path.isEmpty()) {
        failure(QStringLiteral("Failed to get resource path"));
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        failure(c.name + QStringLiteral(" not found at: ") + path);
        return false;
    }

    setupCacheDirectory();
    if (afterCrash) {
        // Keep what the crashed child wrote: it is what explains the crash.
        QFile log(c.logPath);
        if (RegularFile::openToAppend(log)) {
            log.write('\n' + QByteArray(relaunchMark) + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8()
                      + " -----\n");
        }
    }

    auto *process = new ChildProcess(path, c.arguments, this);
    process->setLogFile(c.logPath, afterCrash);
    // If Tarsel dies without its quit sequence (a crash, SIGKILL, Qt ending
    // it when the X display goes away), the child gets SIGTERM and stops.
    process->setEndWithParent(true);
    // halvornd takes malloc on huge pages from its first start: without the
    // setting it would execute itself again to take it.
    if (c.daemon == Daemon::Halvornd)
        process->setEnvironmentValue(MallocTunables::variable,
                                     MallocTunables::withHugePages(qgetenv(MallocTunables::variable)));
    connect(process, &ChildProcess::finished, this,
            [this, &c, process](const ChildExit &exit) { onFinished(c, process, exit); });
    QString error;
    if (!process->start(&error)) {
        failure(QStringLiteral("Failed to start ") + c.name + QStringLiteral(": ") + error);
        delete process;
        return false;
    }

    if (c.process) {
        c.process->disconnect(this);
        c.process->deleteLater();
    }
    c.process = process;
    c.sinceLaunch.start();
    // A screen asking a daemon while it starts waits for its socket (the
    // inbox sources' first look for reminder lists among them).
    if (m_settings.startGrace.count() > 0)
        DaemonExchange::expectServer(c.socketPath, m_settings.startGrace);
    setRunning(c, true);
    writePidFile(process->pid(), c.pidPath);
    info(c.name + QStringLiteral(" started with PID: ") + QString::number(process->pid()));
    Q_EMIT launched(c.daemon, process->pid());
    return true;
}

void DaemonManager::onFinished(Child &c, ChildProcess *process, const ChildExit &exit)
{
    if (process != c.process)
        return; // a replaced handle; its successor is the one supervised
    DaemonExchange::expectServer(c.socketPath, {});
    info(c.name + QStringLiteral(" terminated with status: ") + QString::number(exit.code));
    setRunning(c, false);
    if (endedCleanly(exit))
        return;

    // A crash after a long healthy run is not part of a crash loop.
    if (c.sinceLaunch.isValid() && c.sinceLaunch.elapsed() >= m_settings.stableRun.count())
        c.crashes = 0;
    ++c.crashes;
    if (c.crashes > m_settings.maxRelaunches) {
        c.givenUp = true;
        // A status of its own (not a signal) is the child refusing to start;
        // its last log line says why.
        const bool wouldNotStart = exit.kind == ChildExit::Kind::Exited;
        const QString lastLine = lastLogLine(c.logPath);
        failure(c.name + QStringLiteral(" ended abnormally %1 times in a row; it is left stopped. Its log: ")
                             .arg(c.crashes)
                + c.logPath + (lastLine.isEmpty() ? QString() : QStringLiteral("; its last line: ") + lastLine));
        setLastError(c.name + (wouldNotStart ? QStringLiteral(" would not start") : QStringLiteral(" keeps crashing"))
                     + QStringLiteral(" and was left stopped (log: ") + c.logPath + QLatin1Char(')'));
        Q_EMIT gaveUp(c.daemon, c.name, c.logPath, wouldNotStart, lastLine, exit.code);
        return;
    }
    // 2 s, 4 s, 8 s...: a child that cannot start does not spin.
    const auto delay = m_settings.relaunchDelay * (qint64(1) << std::min(c.crashes - 1, 20));
    info(c.name + QStringLiteral(" crashed, attempting restart..."));
    if (c.crashes > 1)
        info(c.name + QStringLiteral(" relaunch %1 of %2 in %3 s")
                          .arg(c.crashes)
                          .arg(m_settings.maxRelaunches)
                          .arg(double(delay.count()) / 1000.0));
    const quint64 generation = m_generation;
    QTimer::singleShot(delay, this, [this, &c, generation] {
        if (generation != m_generation)
            return; // stopped meanwhile
        if (c.process && c.process->isRunning())
            return; // the health check has relaunched it already
        if (launch(c, true)) {
            info(c.name + QStringLiteral(" restarted successfully"));
        } else {
            failure(QStringLiteral("Failed to restart ") + c.name);
            setLastError(c.name + QStringLiteral(" crashed and failed to restart"));
        }
    });
}

void DaemonManager::performHealthCheck()
{
    for (Child *c : {&m_halvornd, &m_bridge}) {
        if (c->givenUp)
            continue; // left stopped on purpose; a new start clears it
        const bool alive = (c->process && c->process->isRunning())
                           || QFileInfo::exists(c->socketPath);
        if (alive == c->running)
            continue;
        info(QStringLiteral("Health check: ") + c->healthName + QStringLiteral(" status changed to ")
             + (alive ? QStringLiteral("true") : QStringLiteral("false")));
        setRunning(*c, alive);
        if (!alive) {
            info(c->healthName + QStringLiteral(" is dead, attempting restart..."));
            launch(*c, true);
        }
    }
}

void DaemonManager::stopAll()
{
    info(QStringLiteral("Stopping all daemons..."));
    ++m_generation;
    m_bridgePending = false;
    publishRunningOrStarting();
    m_healthTimer.stop();
    for (Child *c : {&m_bridge, &m_halvornd}) {
        stopChild(*c);
        removePidFile(c->pidPath);
    }
    setRunning(m_bridge, false);
    setRunning(m_halvornd, false);
    info(QStringLiteral("All daemons stopped"));
}

void DaemonManager::stopChild(Child &c)
{
    DaemonExchange::expectServer(c.socketPath, {});
    if (!c.process || !c.process->isRunning())
        return;
    // Detach first: an end we cause is never treated as a crash.
    c.process->disconnect(this);
    c.process->terminate(m_settings.stopGrace);
    c.process->deleteLater();
    c.process = nullptr;
}

void DaemonManager::setRunning(Child &c, bool running)
{
    if (c.running == running)
        return;
    c.running = running;
    publishRunningOrStarting();
    Q_EMIT runningChanged(c.daemon, running);
}

void DaemonManager::publishRunningOrStarting()
{
    m_onItsWay->halvornd = m_halvornd.running;
    m_onItsWay->bridge = m_bridge.running || m_bridgePending;
}

bool DaemonManager::isRunningOrStarting(Daemon daemon) const
{
    return daemon == Daemon::Halvornd ? m_onItsWay->halvornd.load() : m_onItsWay->bridge.load();
}

std::function<bool(DaemonManager::Daemon)> DaemonManager::runningOrStartingProbe() const
{
    return [flags = m_onItsWay](Daemon daemon) {
        return daemon == Daemon::Halvornd ? flags->halvornd.load() : flags->bridge.load();
    };
}

void DaemonManager::setLastError(const QString &error)
{
    m_lastError = error;
    Q_EMIT lastErrorChanged(error);
}

void DaemonManager::writePidFile(qint64 pid, const QString &path)
{
    // Written whole under another name, synced, then renamed: a reader finds
    // the number before or the new one, never a part of it.
    m_pidFileWriter.start([pid, path] {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(pid));
            if (file.commit()) {
                info(QStringLiteral("Wrote PID ") + QString::number(pid) + QStringLiteral(" to ") + path);
                return;
            }
        }
        failure(QStringLiteral("Failed to write PID file: ") + file.errorString());
    });
}

void DaemonManager::removePidFile(const QString &path)
{
    m_pidFileWriter.waitForDone();
    QFile::remove(path);
}

#include "moc_DaemonManager.cpp"

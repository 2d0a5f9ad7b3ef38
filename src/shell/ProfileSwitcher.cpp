/*
 * Runs the daemon restart as a chain of timers and background probes. handleProfileChange stops
 * the daemon and arms a delay, startBundledDaemon launches it, poll waits for a first answer, and
 * waitForDaemonAndRefresh confirms it before the data is reloaded and listeners are told. A run
 * carries the generation number it started with; the delayed start, retries and probe results
 * compare it with m_generation and drop out quietly when a newer run or cancel has moved it on.
 */
#include "shell/ProfileSwitcher.h"

#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "data/sections/GTDStore.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "base/AppNotifications.h"
#include "shell/DaemonManager.h"
#include "base/Logger.h"

#include <QFileInfo>
#include <QTimer>

namespace {
void switchConsole(const QString &message)
{
    Logger::log(message, LogLevel::Info, LogCategory::Daemon);
}
} // namespace

ProfileSwitcher::ProfileSwitcher(DaemonManager *daemons, QObject *parent)
    : QObject(parent)
    , m_daemons(daemons)
    , m_probe(&ProfileSwitcher::checkDaemonConnection)
{
}

bool ProfileSwitcher::checkDaemonConnection()
{
    if (!QFileInfo::exists(HalvornClient::socketPath()))
        return false;
    return HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics")).has_value();
}

// Retries and probe results still pending find their number out of date and stop without calling
// fail.
void ProfileSwitcher::cancel()
{
    ++m_generation;
}

void ProfileSwitcher::fail(const QString &message)
{
    switchConsole(message);
    Q_EMIT finished(false);
}

void ProfileSwitcher::handleProfileChange(const Notification &notification)
{
    const QVariant value = notification.userInfo.value(QStringLiteral("profile"));
    // A missing or non-string profile falls back to "default"; the name is used just for the log
    // line.
    const QString name = value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("default");
    switchConsole(QStringLiteral("[Tarsel] Profile changed to: ") + name + QStringLiteral(", restarting daemon..."));
    // Taking a new number retires a switch still under way, so its probes cannot report readiness
    // for this one.
    const quint64 generation = ++m_generation;
    if (m_daemons)
        m_daemons->stop(DaemonManager::Daemon::Halvornd);
    QTimer::singleShot(m_timing.restartDelay, this, [this, generation] {
        if (generation == m_generation)
            startBundledDaemon(generation);
    });
}

void ProfileSwitcher::startBundledDaemon(quint64 generation)
{
    if (!m_daemons) {
        fail(QStringLiteral("[Tarsel] Failed to restart daemon"));
        return;
    }
    const QString path = m_daemons->executablePath(DaemonManager::Daemon::Halvornd);
    if (path.isEmpty()) {
        switchConsole(QStringLiteral("[Tarsel] No resource path found"));
        fail(QStringLiteral("[Tarsel] Failed to restart daemon"));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        switchConsole(QStringLiteral("[Tarsel] Bundled halvornd not found at ") + path);
        fail(QStringLiteral("[Tarsel] Failed to restart daemon"));
        return;
    }
    switchConsole(QStringLiteral("[Tarsel] Starting bundled daemon from ") + path);
    if (!m_daemons->start(DaemonManager::Daemon::Halvornd)) {
        switchConsole(QStringLiteral("[Tarsel] Failed to start daemon: ")
                + m_daemons->lastError().value_or(QStringLiteral("launch failed")));
        fail(QStringLiteral("[Tarsel] Failed to restart daemon"));
        return;
    }
    switchConsole(QStringLiteral("[Tarsel] Daemon started with PID ")
            + QString::number(m_daemons->pid(DaemonManager::Daemon::Halvornd)));
    // With the default timing, attempt 1 comes 100 ms after the launch, not at once.
    QTimer::singleShot(m_timing.pollInterval, this, [this, generation] { poll(generation, 1); });
}

void ProfileSwitcher::probeThen(quint64 generation, std::function<void(bool)> next)
{
    // The worker gets its own copy, so a later setProbe cannot change the function while it runs.
    Probe probe = m_probe;
    runInBackground([this, self = QPointer(this), probe, generation, next = std::move(next)] {
        const bool ok = probe();
        // The comparison waits until the result is back on the main thread, so the worker never
        // reads m_generation.
        runOnMain(self, [this, generation, ok, next] {
            if (generation == m_generation)
                next(ok);
        });
    });
}

void ProfileSwitcher::poll(quint64 generation, int attempt)
{
    probeThen(generation, [this, generation, attempt](bool ok) {
        if (ok) {
            // Counts intervals, not time spent probing: success on attempt 3 at 100 ms logs 300ms.
            switchConsole(QStringLiteral("[Tarsel] Daemon ready after ") + QString::number(attempt * m_timing.pollInterval)
                    + QStringLiteral("ms"));
            switchConsole(QStringLiteral("[Tarsel] Daemon restarted with new profile"));
            waitForDaemonAndRefresh(generation, 0);
            return;
        }
        // Attempts count from 1, so the default 30 gives up after the thirtieth failed probe.
        if (attempt >= m_timing.pollAttempts) {
            switchConsole(QStringLiteral("[Tarsel] Daemon started but not responding"));
            fail(QStringLiteral("[Tarsel] Failed to restart daemon"));
            return;
        }
        QTimer::singleShot(m_timing.pollInterval, this, [this, generation, attempt] {
            if (generation == m_generation)
                poll(generation, attempt + 1);
        });
    });
}

void ProfileSwitcher::setStore(GTDStore *store)
{
    m_store = store;
}

void ProfileSwitcher::waitForDaemonAndRefresh(quint64 generation, int attempts)
{
    probeThen(generation, [this, generation, attempts](bool ok) {
        if (ok) {
            switchConsole(QStringLiteral("[Tarsel] Daemon ready, refreshing all data"));
            // Cleared before the refresh, so entries read under the old profile are gone by the
            // time the store reloads.
            GTDCache::shared().clear();
            if (m_store)
                m_store->refresh();
            // Posted from the event loop, after this callback has returned and refresh has been
            // called.
            QTimer::singleShot(0, this, [this] {
                NotificationCenter::instance().post(AppNotifications::gtdDataDidChange);
                NotificationCenter::instance().post(AppNotifications::gtdProfileSwitched);
                Q_EMIT finished(true);
            });
            return;
        }
        // Counting starts at 0 here, so a limit of 10 allows checks 0 to 10, eleven in all.
        if (attempts >= m_timing.readyAttempts) {
            fail(QStringLiteral("[Tarsel] Daemon not responding after profile switch"));
            return;
        }
        QTimer::singleShot(m_timing.readyInterval, this, [this, generation, attempts] {
            if (generation == m_generation)
                waitForDaemonAndRefresh(generation, attempts + 1);
        });
    });
}

#include "moc_ProfileSwitcher.cpp"

/*
 * Runs the start-up checks one after another on a background task and reports their progress on
 * the main thread. Each probe returns an outcome saying whether it passed, why not, and whether
 * anything answered at all; the last decides whether a daemon that is still starting is asked
 * again. The worker does not touch the manager directly: it works on copies, posts changes through
 * onMain(), and watches a shared flag that the destructor sets. A failed critical step makes the
 * run end with setup required, while other failures are just shown and logged.
 */
#include "shell/StartupCheckManager.h"

#include "base/Logger.h"
#include "data/BridgeClient.h"
#include "data/HalvornClient.h"
#include "data/sections/GTDRootLocator.h"
#include "platform/Dispatch.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QThread>
#include <csignal>
#include <optional>

namespace {

using Daemon = DaemonManager::Daemon;
using Outcome = StartupCheckManager::Outcome;

// One entry of the run. The id must match one in m_checks, or setStatus() finds nothing to update.
// The probe runs on the worker thread, so it must not use the manager's members. Without a daemon
// the probe is asked once.
struct Step
{
    const char *id;
    const char *status;
    bool critical;
    std::function<Outcome()> probe;
    std::optional<Daemon> daemon; // the daemon the probe asks
    // Whether any failure is asked again while the daemon is on its way, or
    // only no answer at all.
    bool untilPassed = false;
};

// Runs `fn` on the main thread unless the manager is gone by then. The guard
// is made on the main thread while the manager lives; a worker only copies it.
void onMain(const QPointer<StartupCheckManager> &guard, std::function<void(StartupCheckManager &)> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The application object is the receiver, so the call can be queued whether or not the manager
    // still exists; the guard is tested when the call runs. Queued calls from the worker run in
    // the order they were posted, so a step shows as checking before its result arrives.
    QMetaObject::invokeMethod(app, [guard, fn = std::move(fn)] {
        if (guard)
            fn(*guard);
    }, Qt::QueuedConnection);
}

// Pass false for answered when there was no reply at all; runAllChecks() then keeps asking even
// for steps that accept a failure reply as final.
Outcome failed(const QString &reason, bool answered = true)
{
    return Outcome{false, reason, answered};
}

// A bridge reply's own error, for the log.
QString bridgeError(const QJsonObject &reply)
{
    // A missing error, or one that is not a string, reads as empty and leaves just the general
    // sentence.
    const QString error = reply.value(QStringLiteral("error")).toString();
    return QStringLiteral("halvorn-bridge answered without success")
           + (error.isEmpty() ? QString() : QStringLiteral(": ") + error);
}

} // namespace

StartupCheckManager::StartupCheckManager(QObject *parent)
    : QObject(parent)
{
    const auto check = [](const char *id, const char *name, const char *icon) {
        return StartupCheck{QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(icon),
                            StartupCheck::Status::Pending, QString()};
    };
    m_checks = {check("daemon", "Daemon", "server.rack"),       check("bridge", "Bridge", "link"),
                check("database", "Database", "cylinder"),      check("gtd_dir", "GTD Directory", "folder"),
                check("calendar", "Calendar", "calendar"),      check("reminders", "Reminders", "checklist")};
}

StartupCheckManager::~StartupCheckManager()
{
    // The worker holds its own copy of the pointer, so it can read the flag after this object is
    // gone. It stops before the next step and gives up asking again; a probe already running
    // finishes first.
    m_closed->store(true);
}

bool StartupCheckManager::pidFileProcessLives(DaemonManager::Daemon daemon)
{
    const QString name = daemon == Daemon::Halvornd ? QStringLiteral("halvornd.pid") : QStringLiteral("halvorn-bridge.pid");
    QFile file(QDir::homePath() + QStringLiteral("/.cache/halvorn/") + name);
    if (!RegularFile::open(file))
        return false;
    bool number = false;
    const qint64 pid = file.readAll().trimmed().toLongLong(&number);
    // Signal 0 delivers nothing and just tests whether the process can be signalled. The id must
    // be positive, because zero and negative values address process groups. A process we may not
    // signal counts as not living.
    return number && pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

StartupCheckManager::Outcome StartupCheckManager::probeDaemon()
{
    const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics"));
    if (!data)
        return failed(QStringLiteral("no answer from halvornd"), false);
    // The key has to be present, but its value is not looked at. This failure counts as an answer,
    // unlike the silence above.
    if (!data->isObject() || !data->toObject().contains(QStringLiteral("next")))
        return failed(QStringLiteral("halvornd's metrics have no \"next\" count"));
    return {true, {}, true};
}

StartupCheckManager::Outcome StartupCheckManager::probeBridge()
{
    const auto reply = BridgeClient::query(QStringLiteral("bridge"), QStringLiteral("ping"));
    if (!reply)
        return failed(QStringLiteral("no answer from halvorn-bridge"), false);
    // Compared with the boolean itself, so a missing field, the number 1 or the text "true" fails.
    if (reply->value(QStringLiteral("success")) != QJsonValue(true))
        return failed(bridgeError(*reply));
    return {true, {}, true};
}

StartupCheckManager::Outcome StartupCheckManager::probeDatabase()
{
    const QString path = QDir::homePath() + QStringLiteral("/.cache/halvorn/halvorn.db");
    // Tests that the file exists; it is not opened or read.
    if (!QFileInfo::exists(path))
        return failed(QStringLiteral("no index at ") + path);
    return {true, {}, true};
}

StartupCheckManager::Outcome StartupCheckManager::probeGTDDir()
{
    // A configured folder takes precedence even when it does not exist: the check then fails
    // instead of trying the fallback.
    const QString path = GTDRootLocator::configured().value_or(GTDRootLocator::fallback());
    if (!QFileInfo(path).isDir())
        return failed(path + QStringLiteral(" is not a folder"));
    return {true, {}, true};
}

// Shared by the calendar and reminders steps. The module and command choose the question, and the
// key names the array expected inside the reply's data and appears in the failure texts.
StartupCheckManager::Outcome StartupCheckManager::probeCalendar(const QString &module, const QString &cmd,
                                                               const QString &key)
{
    const auto reply = BridgeClient::query(module, cmd);
    if (!reply)
        return failed(QStringLiteral("no answer from halvorn-bridge"), false);
    if (reply->value(QStringLiteral("success")) != QJsonValue(true))
        return failed(bridgeError(*reply));
    const QJsonValue data = reply->value(QStringLiteral("data"));
    // If data is not an object the value stays null, so the array test below covers that case too.
    const QJsonValue list = data.isObject() ? data.toObject().value(key) : QJsonValue();
    if (!list.isArray())
        return failed(QStringLiteral("the reply has no list of ") + key);
    // An empty list fails although the bridge replied properly: a reply whose "calendars" is []
    // gives "no calendars found".
    if (list.toArray().isEmpty())
        return failed(QStringLiteral("no ") + key + QStringLiteral(" found"));
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            return failed(QStringLiteral("the list of ") + key + QStringLiteral(" holds something other than objects"));
    }
    return {true, {}, true};
}

void StartupCheckManager::setStatus(const QString &id, StartupCheck::Status status)
{
    // An unknown id changes nothing and sends no signal.
    for (StartupCheck &check : m_checks) {
        if (check.id == id) {
            check.status = status;
            Q_EMIT checksChanged();
            return;
        }
    }
}

void StartupCheckManager::runAllChecks()
{
    // Copied on the calling thread, because the worker may outlive the manager and must not read
    // its members.
    const Timing timing = m_timing;
    const OnItsWay onItsWay = m_onItsWay;
    const QPointer<StartupCheckManager> guard(this);
    runInBackground([guard, timing, onItsWay, closed = m_closed] {
        // The daemon and bridge steps end with true, so an error reply is also asked again while
        // that daemon is on its way. Calendar and reminders leave it false: a reply with an empty
        // list is final there, and silence alone is retried.
        const std::vector<Step> steps = {
            {"daemon", "Checking daemon...", true, &StartupCheckManager::probeDaemon, Daemon::Halvornd, true},
            {"bridge", "Checking bridge...", false, &StartupCheckManager::probeBridge, Daemon::Bridge, true},
            {"database", "Checking database...", true, &StartupCheckManager::probeDatabase, std::nullopt},
            {"gtd_dir", "Checking GTD directory...", true, &StartupCheckManager::probeGTDDir, std::nullopt},
            {"calendar", "Checking calendar...", false,
             [] { return probeCalendar(QStringLiteral("calendar"), QStringLiteral("calendars"),
                                       QStringLiteral("calendars")); },
             Daemon::Bridge},
            {"reminders", "Checking reminders...", false,
             [] { return probeCalendar(QStringLiteral("reminders"), QStringLiteral("lists"),
                                       QStringLiteral("lists")); },
             Daemon::Bridge},
        };
        QThread::msleep(timing.leadIn);
        bool criticalFailure = false;
        for (const Step &step : steps) {
            if (closed->load())
                return;
            const QString id = QString::fromLatin1(step.id);
            const QString text = QString::fromLatin1(step.status);
            onMain(guard, [id, text](StartupCheckManager &self) {
                self.setStatus(id, StartupCheck::Status::Checking);
                self.m_currentStatus = text;
                Q_EMIT self.currentStatusChanged(text);
            });
            QThread::msleep(timing.perCheck);
            Outcome outcome = step.probe();
            // A daemon still starting is asked again while it runs or is on
            // its way, until the patience runs out.
            if (step.daemon) {
                // The patience is counted per step and starts after the first probe has returned,
                // so the time that probe took is not included.
                QElapsedTimer waited;
                waited.start();
                const auto askAgain = [&] {
                    // onItsWay comes last, so it is called just when the cheaper conditions hold.
                    // An empty function means no second question.
                    return !outcome.passed && (step.untilPassed || !outcome.answered) && !closed->load()
                           && waited.elapsed() < timing.daemonPatience && onItsWay && onItsWay(*step.daemon);
                };
                while (askAgain()) {
                    // With a patience of 1000 ms and probes that fail at once, this pause allows
                    // about four more questions. The limit is tested between probes, so a slow one
                    // can run past it.
                    QThread::msleep(250);
                    outcome = step.probe();
                }
            }
            if (outcome.passed)
                Logger::log(QStringLiteral("[startup] check %1: passed").arg(id), LogLevel::Info, LogCategory::App);
            else
                Logger::log(QStringLiteral("[startup] check %1: failed: %2").arg(id, outcome.reason), LogLevel::Warning,
                            LogCategory::App);
            // The reason stays in the log; the main thread gets just the verdict.
            const bool ok = outcome.passed;
            onMain(guard, [id, ok](StartupCheckManager &self) {
                self.setStatus(id, ok ? StartupCheck::Status::Success : StartupCheck::Status::Failed);
            });
            // A critical failure does not stop the run: the remaining steps are still probed, so
            // the list shows a result for them too.
            if (step.critical && !ok)
                criticalFailure = true;
        }
        QThread::msleep(timing.leadOut);
        onMain(guard, [criticalFailure](StartupCheckManager &self) {
            self.m_currentStatus = criticalFailure ? QStringLiteral("Setup required") : QStringLiteral("Ready");
            Q_EMIT self.currentStatusChanged(self.m_currentStatus);
            // Both fields are set before completed is sent, so its listeners can read them. A
            // listener of the status signal just above still sees the earlier values.
            self.m_needsSetup = criticalFailure;
            self.m_isComplete = true;
            Q_EMIT self.completed(criticalFailure);
        });
    });
}

#include "moc_StartupCheckManager.cpp"

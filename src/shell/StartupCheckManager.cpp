#include "shell/StartupCheckManager.h"

#include "data/BridgeClient.h"
#include "data/HalvornClient.h"
#include "data/sections/GTDRootLocator.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QThread>
#include <csignal>

namespace {

struct Step
{
    const char *id;
    const char *status;
    bool critical;
    std::function<bool()> probe;
};

// Runs `fn` on the main thread unless the manager is gone by then. The guard
// is made on the main thread while the manager lives; a worker only copies it.
void onMain(const QPointer<StartupCheckManager> &guard, std::function<void(StartupCheckManager &)> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [guard, fn = std::move(fn)] {
        if (guard)
            fn(*guard);
    }, Qt::QueuedConnection);
}

// The process named by halvornd's pid file is alive.
bool halvorndProcessLives()
{
    QFile file(QDir::homePath() + QStringLiteral("/.cache/halvorn/halvornd.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool number = false;
    const qint64 pid = file.readAll().trimmed().toLongLong(&number);
    return number && pid > 0 && ::kill(pid_t(pid), 0) == 0;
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

bool StartupCheckManager::checkDaemon()
{
    const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics"));
    return data && data->isObject() && data->toObject().contains(QStringLiteral("next"));
}

bool StartupCheckManager::checkBridge()
{
    const auto reply = BridgeClient::query(QStringLiteral("bridge"), QStringLiteral("ping"));
    return reply && reply->value(QStringLiteral("success")) == QJsonValue(true);
}

bool StartupCheckManager::checkDatabase()
{
    return QFileInfo::exists(QDir::homePath() + QStringLiteral("/.cache/halvorn/halvorn.db"));
}

bool StartupCheckManager::checkGTDDir()
{
    return QFileInfo(GTDRootLocator::configured().value_or(GTDRootLocator::fallback())).isDir();
}

bool StartupCheckManager::checkCalendar(const QString &module, const QString &cmd, const QString &key)
{
    const auto reply = BridgeClient::query(module, cmd);
    if (!reply || reply->value(QStringLiteral("success")) != QJsonValue(true))
        return false;
    const QJsonValue data = reply->value(QStringLiteral("data"));
    if (!data.isObject())
        return false;
    const QJsonValue list = data.toObject().value(key);
    if (!list.isArray() || list.toArray().isEmpty())
        return false;
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            return false;
    }
    return true;
}

void StartupCheckManager::setStatus(const QString &id, StartupCheck::Status status)
{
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
    const Timing timing = m_timing;
    const QPointer<StartupCheckManager> guard(this);
    runInBackground([guard, timing] {
        const std::vector<Step> steps = {
            {"daemon", "Checking daemon...", true, &StartupCheckManager::checkDaemon},
            {"bridge", "Checking bridge...", false, &StartupCheckManager::checkBridge},
            {"database", "Checking database...", true, &StartupCheckManager::checkDatabase},
            {"gtd_dir", "Checking GTD directory...", true, &StartupCheckManager::checkGTDDir},
            {"calendar", "Checking calendar...", false,
             [] { return checkCalendar(QStringLiteral("calendar"), QStringLiteral("calendars"),
                                       QStringLiteral("calendars")); }},
            {"reminders", "Checking reminders...", false,
             [] { return checkCalendar(QStringLiteral("reminders"), QStringLiteral("lists"),
                                       QStringLiteral("lists")); }},
        };
        QThread::msleep(timing.leadIn);
        bool criticalFailure = false;
        for (const Step &step : steps) {
            const QString id = QString::fromLatin1(step.id);
            const QString text = QString::fromLatin1(step.status);
            onMain(guard, [id, text](StartupCheckManager &self) {
                self.setStatus(id, StartupCheck::Status::Checking);
                self.m_currentStatus = text;
                Q_EMIT self.currentStatusChanged(text);
            });
            QThread::msleep(timing.perCheck);
            bool ok = step.probe();
            // halvornd may still be starting: while its process lives it is
            // asked again until it answers or the patience runs out.
            if (!ok && id == QLatin1String("daemon")) {
                QElapsedTimer waited;
                waited.start();
                while (!ok && waited.elapsed() < timing.daemonPatience && halvorndProcessLives()) {
                    QThread::msleep(250);
                    ok = step.probe();
                }
            }
            onMain(guard, [id, ok](StartupCheckManager &self) {
                self.setStatus(id, ok ? StartupCheck::Status::Success : StartupCheck::Status::Failed);
            });
            if (step.critical && !ok)
                criticalFailure = true;
        }
        QThread::msleep(timing.leadOut);
        onMain(guard, [criticalFailure](StartupCheckManager &self) {
            self.m_currentStatus = criticalFailure ? QStringLiteral("Setup required") : QStringLiteral("Ready");
            Q_EMIT self.currentStatusChanged(self.m_currentStatus);
            self.m_needsSetup = criticalFailure;
            self.m_isComplete = true;
            Q_EMIT self.completed(criticalFailure);
        });
    });
}

#include "moc_StartupCheckManager.cpp"

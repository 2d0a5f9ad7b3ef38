/*
 * Carries out the steps of the daemon's start, each a static function that keeps nothing of its
 * own between calls. Logging belongs first, since the configuration, folder and index steps report
 * through DaemonLog. The stop signals have to be blocked before further threads are made, as a new
 * thread takes its mask from the one that creates it. A configuration that cannot be read, or an
 * index that cannot be opened, is logged rather than thrown at the caller.
 */
#include "halvornd/server/DaemonSetup.h"

#include "halvornd/config/ConfigStore.h"
#include "halvornd/index/IndexUpdater.h"
#include "halvornd/index/IndexWriter.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/DaemonOptions.h"
#include "halvornd/store/GtdStore.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>

#include <pthread.h>

void DaemonSetup::configureLogging(const DaemonOptions &options)
{
    // HALVORN_LOG has the last word over -v: with verbosity 2 and HALVORN_LOG=WARN the level is
    // first Debug, then Warn. An unset or unknown value leaves the level the options gave.
    DaemonLog::setLevel(options.verbosity >= 2 ? DaemonLog::Level::Debug : DaemonLog::Level::Info);
    const QByteArray envLevel = qgetenv("HALVORN_LOG").toLower();
    if (envLevel == "error") DaemonLog::setLevel(DaemonLog::Level::Error);
    else if (envLevel == "warn") DaemonLog::setLevel(DaemonLog::Level::Warn);
    else if (envLevel == "info") DaemonLog::setLevel(DaemonLog::Level::Info);
    else if (envLevel == "debug") DaemonLog::setLevel(DaemonLog::Level::Debug);
    DaemonLog::captureQtMessages();
    // Notices meant for the system log (another program's save kept beside
    // a file) go to our own log as well.
    SystemLog::alsoWriteTo([](SystemLog::Level level, const QString &message) {
        DaemonLog::write(level == SystemLog::Level::Error     ? DaemonLog::Level::Error
                         : level == SystemLog::Level::Warning ? DaemonLog::Level::Warn
                         : level == SystemLog::Level::Debug   ? DaemonLog::Level::Debug
                                                              : DaemonLog::Level::Info,
                         QStringLiteral("files"), message);
    });
    for (const QString &w : options.warnings)
        DaemonLog::warn(QStringLiteral("daemon"), w);
    if (options.http)
        DaemonLog::info(QStringLiteral("daemon"), QStringLiteral("option --http accepted; no HTTP interface in this version"));
}

sigset_t DaemonSetup::blockStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection whose reader has gone then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    return signals;
}

void DaemonSetup::loadConfig(ConfigStore &config, const DaemonOptions &options)
{
    if (!options.root.isEmpty())
        config.setRootOverride(options.root);
    switch (config.load()) {
    case ConfigStore::LoadResult::Unparsable:
        DaemonLog::error(QStringLiteral("config"), QStringLiteral("cannot read %1 (%2); using the defaults for this run")
                                                       .arg(options.configPath, config.lastError()));
        break;
    case ConfigStore::LoadResult::Created:
        DaemonLog::info(QStringLiteral("config"), QStringLiteral("created %1").arg(options.configPath));
        break;
    default:
        break;
    }
}

void DaemonSetup::createSkeleton(const QString &root)
{
    // Anything at this path ends the step, so an existing folder that lacks Inbox.org or Reminders
    // does not get them here.
    if (QFile::exists(root))
        return;
    QDir().mkpath(root);
    QDir().mkpath(root + QStringLiteral("/Reminders"));
    QDir().mkpath(root + QStringLiteral("/Checklists"));
    for (const char *name : {"/Inbox.org", "/Archive.org"}) {
        QFile f(root + QLatin1String(name));
        // NewOnly makes the open fail if the file has appeared since the check, so its text is not
        // truncated.
        if (!f.exists() && f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            f.close();
    }
    DaemonLog::info(QStringLiteral("daemon"), QStringLiteral("created the GTD folder %1").arg(root));
}

std::unique_ptr<IndexUpdater> DaemonSetup::openIndex(GtdStore &store, const QString &cacheDir)
{
    try {
        auto writer = std::make_unique<IndexWriter>(cacheDir + QStringLiteral("/halvorn.db"));
        // Read while the files are parsed; the first scan waits for it last.
        store.seedStamps(writer->readStoredStampsInBackground());
        // The writer moves into the updater here, so the background read has to be asked of it
        // above, while this pointer still holds it.
        auto updater = std::make_unique<IndexUpdater>(store, std::move(writer), cacheDir + QStringLiteral("/gtd.json"));
        // Both hooks are set before the updater is handed out, so they are in place before the
        // caller can start its thread.
        updater->log = [](const QString &m) { DaemonLog::error(QStringLiteral("index"), m); };
        updater->note = [](const QString &m) { DaemonLog::warn(QStringLiteral("index"), m); };
        return updater;
    } catch (const std::exception &e) {
        DaemonLog::error(QStringLiteral("index"), QStringLiteral("cannot open the index: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
}

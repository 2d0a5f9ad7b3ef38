#include "halvornd/server/Daemon.h"

#include "halvornd/checklist/ChecklistModule.h"
#include "halvornd/config/ConfigModule.h"
#include "halvornd/config/ConfigStore.h"
#include "halvornd/config/ConfigWatcher.h"
#include "halvornd/gtd/GtdArchive.h"
#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/gtd/GtdReads.h"
#include "halvornd/index/IndexUpdater.h"
#include "halvornd/index/IndexWriter.h"
#include "halvornd/mail/MailModule.h"
#include "halvornd/references/ReferenceChanges.h"
#include "halvornd/references/ReferenceReads.h"
#include "halvornd/reminders/ReminderMirror.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/InstanceLock.h"
#include "halvornd/server/ReadyLatch.h"
#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/FileWatcher.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/store/IdAssigner.h"
#include "halvornd/store/SettingsReader.h"
#include "platform/UnixSocketServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString component = QStringLiteral("daemon");

QString expandHome(QString path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

GtdSettings Daemon::settingsFor(const DaemonOptions &options)
{
    GtdSettings settings;
    QString root = options.root;
    if (root.isEmpty())
        root = QDir::homePath() + QStringLiteral("/Documents/GTD");
    settings.workspaces.append(Workspace{QStringLiteral("default"), expandHome(root)});
    return settings;
}

void Daemon::tuneMemory()
{
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

bool Daemon::prepareCacheDir()
{
    const QByteArray dir = QFile::encodeName(m_options.cacheDir);
    struct stat st {};
    if (::lstat(dir.constData(), &st) != 0) {
        if (!QDir().mkpath(m_options.cacheDir) || ::chmod(dir.constData(), 0700) != 0) {
            DaemonLog::error(component, QStringLiteral("cannot create %1").arg(m_options.cacheDir));
            return false;
        }
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        DaemonLog::error(component, QStringLiteral("%1 is not a folder").arg(m_options.cacheDir));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        DaemonLog::error(component, QStringLiteral("%1 is owned by another user").arg(m_options.cacheDir));
        return false;
    }
    if (st.st_mode & 077) {
        ::chmod(dir.constData(), st.st_mode & 0700);
        DaemonLog::info(component, QStringLiteral("tightened the permissions of %1 to 0700").arg(m_options.cacheDir));
    }
    return true;
}

void Daemon::createSkeleton(const QString &root)
{
    if (QFile::exists(root))
        return;
    QDir().mkpath(root);
    QDir().mkpath(root + QStringLiteral("/Reminders"));
    QDir().mkpath(root + QStringLiteral("/Checklists"));
    for (const char *name : {"/Inbox.org", "/Archive.org"}) {
        QFile f(root + QLatin1String(name));
        if (!f.exists() && f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            f.close();
    }
    DaemonLog::info(component, QStringLiteral("created the GTD folder %1").arg(root));
}

int Daemon::run()
{
    if (m_options.help) {
        std::fputs(DaemonOptions::usage().toUtf8().constData(), stdout);
        return 0;
    }
    if (m_options.version) {
        std::printf("halvornd %s\n", TARSEL_VERSION_STRING);
        return 0;
    }
    DaemonLog::setLevel(m_options.verbosity >= 2 ? DaemonLog::Level::Debug : DaemonLog::Level::Info);
    const QByteArray envLevel = qgetenv("HALVORN_LOG").toLower();
    if (envLevel == "error") DaemonLog::setLevel(DaemonLog::Level::Error);
    else if (envLevel == "warn") DaemonLog::setLevel(DaemonLog::Level::Warn);
    else if (envLevel == "info") DaemonLog::setLevel(DaemonLog::Level::Info);
    else if (envLevel == "debug") DaemonLog::setLevel(DaemonLog::Level::Debug);
    DaemonLog::captureQtMessages();
    for (const QString &w : m_options.warnings)
        DaemonLog::warn(component, w);
    if (m_options.http)
        DaemonLog::info(component, QStringLiteral("option --http accepted; no HTTP interface in this version"));

    // Signals are taken by sigwait on this thread; every thread started
    // from here on inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (!prepareCacheDir())
        return 1;
    InstanceLock lock(m_options.cacheDir + QStringLiteral("/halvornd.lock"));
    qint64 holder = 0;
    if (!lock.acquire(5000, &holder)) {
        DaemonLog::info(component, QStringLiteral("another halvornd is running (pid %1); exiting").arg(holder));
        return 0;
    }

    ConfigStore config(m_options.configPath);
    if (!m_options.root.isEmpty())
        config.setRootOverride(m_options.root);
    switch (config.load()) {
    case ConfigStore::LoadResult::Unparsable:
        DaemonLog::error(QStringLiteral("config"), QStringLiteral("cannot read %1 (%2); using the defaults for this run")
                                                       .arg(m_options.configPath, config.lastError()));
        break;
    case ConfigStore::LoadResult::Created:
        DaemonLog::info(QStringLiteral("config"), QStringLiteral("created %1").arg(m_options.configPath));
        break;
    default:
        break;
    }
    GtdSettings settings = SettingsReader::fromConfig(config);
    if (settings.workspaces.isEmpty())
        settings = settingsFor(m_options);
    createSkeleton(settings.workspaces.first().root);

    GtdStore store(settings);
    std::unique_ptr<IndexUpdater> updater;
    try {
        auto writer = std::make_unique<IndexWriter>(m_options.cacheDir + QStringLiteral("/halvorn.db"));
        store.seedStamps(writer->storedStamps());
        updater = std::make_unique<IndexUpdater>(store, std::move(writer), m_options.cacheDir + QStringLiteral("/gtd.json"));
        updater->log = [](const QString &m) { DaemonLog::error(QStringLiteral("index"), m); };
    } catch (const std::exception &e) {
        DaemonLog::error(QStringLiteral("index"), QStringLiteral("cannot open the index: %1").arg(QString::fromUtf8(e.what())));
    }
    IndexUpdater *up = updater.get();
    store.onChanged = [up](const QStringList &paths, bool full) {
        if (up)
            up->filesChanged(paths, full);
    };

    auto initialScan = [&store] {
        QElapsedTimer timer;
        timer.start();
        store.scanAll();
        const auto model = store.model();
        DaemonLog::info(QStringLiteral("store"), QStringLiteral("scanned %1 files, %2 tasks in %3 ms")
                                                     .arg(model->files().size()).arg(model->taskCount()).arg(timer.elapsed()));
        return model;
    };
    if (m_options.check || m_options.reindex) {
        const auto model = initialScan();
        if (updater)
            updater->stop();
        if (m_options.reindex)
            return 0;
        const QStringList duplicates = model->duplicateIds();
        std::printf("root: %s\nfiles: %lld\ntasks: %lld\nconfig: %s\nduplicate ids: %lld\n",
                    settings.workspaces.first().root.toUtf8().constData(), static_cast<long long>(model->files().size()),
                    static_cast<long long>(model->taskCount()), config.isParsable() ? "ok" : "unreadable",
                    static_cast<long long>(duplicates.size()));
        for (const QString &duplicate : duplicates)
            std::printf("  %s\n", duplicate.toUtf8().constData());
        return config.isParsable() ? 0 : 1;
    }

    // The socket opens before the first scan; requests that need the model
    // wait for it on the ready latch.
    ReadyLatch ready;
    Dispatcher dispatcher;
    EntryWriter idWriter(store);
    // With org.assign_ids_on_scan, headings without an id get theirs after each scan.
    auto assignIds = [&store, &dispatcher, &idWriter] {
        if (!store.settings().assignIdsOnScan)
            return;
        std::lock_guard lock(dispatcher.writerLock());
        const int assigned = IdAssigner::assignMissing(idWriter);
        if (assigned > 0)
            DaemonLog::info(QStringLiteral("ids"), QStringLiteral("wrote %1 missing ids").arg(assigned));
    };
    dispatcher.setReadyGate([&ready] { return ready.wait(std::chrono::seconds(60)); },
                            {QStringLiteral("gtd"), QStringLiteral("checklist")});
    GtdReads reads(store);
    reads.registerIn(dispatcher);
    GtdChanges changes(store);
    changes.registerIn(dispatcher);
    ReferenceReads referenceReads(store);
    referenceReads.registerIn(dispatcher);
    ReferenceChanges referenceChanges(store);
    referenceChanges.registerIn(dispatcher);
    std::unique_ptr<ReminderMirror> mirror;
    if (m_options.reminders) {
        mirror = std::make_unique<ReminderMirror>(store, config, BridgeLink(BridgeLink::socketPathIn(m_options.cacheDir)),
                                                  dispatcher.writerLock());
        changes.setWriteBack(mirror->writeBack());
    }
    GtdArchive archive(store);
    archive.registerIn(dispatcher);
    ConfigModule configModule(config);
    dispatcher.addModule(QStringLiteral("config"),
                         [&configModule](const QString &cmd, const QJsonObject &params) { return configModule.handle(cmd, params); });
    std::unique_ptr<FileWatcher> watcher; // set and used under the writer lock
    // A new configuration that changes roots, areas or keywords: read everything again.
    config.setChangeCallback([&store, &config, &idWriter, &mirror, &watcher, up](const ConfigChange &change) {
        if (mirror && change.enabledListsChanged)
            mirror->requestRefresh();
        if (!change.rootsChanged && !change.areasChanged && !change.orgChanged)
            return;
        GtdSettings next = SettingsReader::fromConfig(config);
        if (next.workspaces.isEmpty())
            return;
        for (const Workspace &w : next.workspaces)
            createSkeleton(w.root);
        store.setSettings(next);
        if (watcher && change.rootsChanged) {
            QStringList roots;
            for (const Workspace &w : next.workspaces)
                roots << w.root;
            watcher->setRoots(roots);
        }
        store.scanAll();
        // Config changes run under the writer lock already.
        if (next.assignIdsOnScan)
            IdAssigner::assignMissing(idWriter);
        // The index describes the new roots before a profile switch answers:
        // Tarsel reads it directly once it has restarted us.
        if (up)
            up->flush();
        DaemonLog::info(QStringLiteral("store"), QStringLiteral("configuration changed: rescanned"));
    });
    ChecklistModule checklists(store, changes, dispatcher);
    checklists.registerIn(dispatcher);
    MailModule mail(config, MailAccountSource(BridgeLink(BridgeLink::socketPathIn(m_options.cacheDir)),
                                              MailAccountSource::defaultAccountsFile()));
    mail.registerIn(dispatcher);
    if (m_options.verbosity >= 1)
        dispatcher.requestLog = [](const QString &line) { DaemonLog::info(QStringLiteral("server"), line); };

    UnixSocketServer::Options serverOptions;
    serverOptions.isComplete = [](const QByteArray &soFar) {
        const qsizetype nl = soFar.indexOf('\n');
        if (nl < 0)
            return false;
        QJsonParseError error{};
        QJsonDocument::fromJson(soFar.left(nl), &error);
        return error.error == QJsonParseError::NoError;
    };
    serverOptions.oversizeReply = [] { return Dispatcher::failure(QStringLiteral("too_large"), QStringLiteral("Request exceeds 8 MiB")); };
    serverOptions.timeoutReply = [] { return Dispatcher::failure(QStringLiteral("timeout"), QStringLiteral("Request timed out")); };
    serverOptions.warn = [](const QString &m) { DaemonLog::warn(QStringLiteral("server"), m); };
    UnixSocketServer server(m_options.socketPath, [&dispatcher](const QByteArray &request) { return dispatcher.handle(request); },
                            serverOptions);
    QString error;
    if (!server.start(&error)) {
        if (server.startFailure() == UnixSocketServer::StartFailure::AlreadyServing) {
            DaemonLog::info(component, QStringLiteral("another halvornd answers on %1; exiting").arg(m_options.socketPath));
            if (updater)
                updater->stop();
            return 0;
        }
        DaemonLog::error(component, QStringLiteral("cannot serve on %1: %2").arg(m_options.socketPath, error));
        if (updater)
            updater->stop();
        return 1;
    }
    DaemonLog::info(component, QStringLiteral("serving on %1").arg(m_options.socketPath));

    if (!m_options.noWatch) {
        // Under the writer lock: a configuration change may move the roots meanwhile.
        std::lock_guard lock(dispatcher.writerLock());
        watcher = std::make_unique<FileWatcher>([&store, up](const QString &path) {
            store.markDirty(path);
            if (up)
                up->poke();
        });
        QStringList roots;
        for (const Workspace &w : store.settings().workspaces)
            roots << w.root;
        if (!watcher->start(roots, &error))
            DaemonLog::warn(QStringLiteral("watch"), QStringLiteral("no file watcher: %1").arg(error));
    }

    initialScan();
    if (const int removed = store.removeStaleTemporaries(); removed > 0)
        DaemonLog::info(QStringLiteral("store"), QStringLiteral("removed %1 temporary files left by stopped writers").arg(removed));
    assignIds();
    if (updater)
        updater->start();
    ready.open();
    if (mirror)
        mirror->start();
    // config.yaml edited by hand or by Tarsel: taken in within about a second,
    // under the writer lock like every config command.
    ConfigWatcher configWatcher(config.path(), [&dispatcher, &config] {
        std::lock_guard lock(dispatcher.writerLock());
        config.refreshIfChanged();
    });
    error.clear();
    if (!configWatcher.start(!m_options.noWatch, &error) || !error.isEmpty())
        DaemonLog::warn(QStringLiteral("watch"), QStringLiteral("config.yaml watcher: %1").arg(error));

    for (;;) {
        int sig = 0;
        if (sigwait(&signals, &sig) != 0)
            continue;
        if (sig == SIGHUP) {
            DaemonLog::info(component, QStringLiteral("SIGHUP: rescanning"));
            // Under the writer lock, like every change: the config callback
            // may rescan and write ids.
            std::lock_guard lock(dispatcher.writerLock());
            config.refreshIfChanged();
            store.scanAll();
            if (store.settings().assignIdsOnScan)
                IdAssigner::assignMissing(idWriter);
            continue;
        }
        DaemonLog::info(component, QStringLiteral("stopping (signal %1)").arg(sig));
        break;
    }
    configWatcher.stop();
    server.stop();
    if (mirror)
        mirror->stop();
    if (watcher)
        watcher->stop();
    if (updater)
        updater->stop();
    DaemonLog::info(component, QStringLiteral("stopped"));
    return 0;
}

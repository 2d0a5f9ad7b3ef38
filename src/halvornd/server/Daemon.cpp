#include "halvornd/server/Daemon.h"

#include "halvornd/config/ConfigStore.h"
#include "halvornd/config/ConfigWatcher.h"
#include "halvornd/gtd/MoveFollowUp.h"
#include "halvornd/index/IndexUpdater.h"
#include "platform/Sha256.h"
#include "halvornd/server/CacheFolder.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/DaemonModules.h"
#include "halvornd/server/DaemonSetup.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/server/InstanceLock.h"
#include "halvornd/server/ReadyLatch.h"
#include "halvornd/server/StopSignals.h"
#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/FileWatcher.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/store/IdAssigner.h"
#include "halvornd/store/SettingsReader.h"
#include "halvornd/store/ShutdownFlag.h"
#include "platform/JsonSkim.h"
#include "platform/KeptThreads.h"
#include "platform/LateWriteGuard.h"
#include "platform/MallocTunables.h"
#include "platform/ServedClient.h"
#include "platform/UnixSocketServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <QThreadPool>

#include <csignal>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString component = QStringLiteral("daemon");

QStringList rootPaths(const ConfigStore &config)
{
    QStringList roots;
    for (const ConfigWorkspaceRoot &root : config.activeRoots())
        roots << root.path;
    return roots;
}

QString expandHome(QString path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

std::shared_ptr<const GtdModel> scanAndLog(GtdStore &store)
{
    QElapsedTimer timer;
    timer.start();
    store.scanAll();
    const auto model = store.model();
    if (ShutdownFlag::isRaised())
        return model; // cut short: nothing to tell
    DaemonLog::info(QStringLiteral("store"), QStringLiteral("scanned %1 files, %2 tasks in %3 ms")
                                                 .arg(model->files().size()).arg(model->taskCount()).arg(timer.elapsed()));
    return model;
}

// --check: what the scan found, and what it could not read.
int printCheck(const GtdStore &store, const GtdModel &model, const ConfigStore &config)
{
    std::printf("root: %s\nfiles: %lld\ntasks: %lld\nconfig: %s\n", store.settings().workspaces.first().root.toUtf8().constData(),
                static_cast<long long>(model.files().size()), static_cast<long long>(model.taskCount()),
                config.isParsable() ? "ok" : "unreadable");
    const auto section = [](const char *name, const QStringList &lines) {
        std::printf("%s: %lld\n", name, static_cast<long long>(lines.size()));
        for (const QString &line : lines)
            std::printf("  %s\n", line.toUtf8().constData());
    };
    section("unreadable files", store.unreadableFiles());
    section("parse warnings", store.parseWarnings());
    section("duplicate ids", model.duplicateIds());
    return config.isParsable() ? 0 : 1;
}

QStringList rootsOf(const GtdSettings &settings)
{
    QStringList roots;
    for (const Workspace &w : settings.workspaces)
        roots << w.root;
    return roots;
}

// With org.assign_ids_on_scan: headings without an id get theirs. Runs under
// the writer lock.
void assignMissingIds(EntryWriter &writer)
{
    if (!writer.store().settings().assignIdsOnScan)
        return;
    const int assigned = IdAssigner::assignMissing(writer);
    if (assigned > 0)
        DaemonLog::info(QStringLiteral("ids"), QStringLiteral("wrote %1 missing ids").arg(assigned));
}

// Most requests that wait for the first scan at once (each on a thread of
// its own, made at start); the next is answered "not_ready" straight away,
// which Tarsel's pages take as an error. 64: a burst of 50 clients at start
// (windows and pages opening together) all wait, where 16 turned most of
// them away. Each kept thread costs about a megabyte of address space and a
// descriptor for its wake-up for good; it allocates in the arenas the
// threads share (see limitMallocArenas), not in one of its own.
constexpr int maxScanWaiters = 64;

// A request line over a megabyte is judged complete by its shape alone (see requestFraming).
constexpr qsizetype bigLine = 1024 * 1024;

UnixSocketServer::Options requestFraming()
{
    UnixSocketServer::Options options;
    options.waitingHandlers = maxScanWaiters;
    // A request ends at its first line feed when the line before it is one
    // JSON value, else at end of stream (a request typed over several lines).
    // The line is parsed once, when it ends, not again on every arrival.
    options.completion = [] {
        return UnixSocketServer::Options::CompletionTest(
            [checked = false](const QByteArray &soFar, qsizetype from) mutable {
                if (checked)
                    return false;
                const qsizetype nl = soFar.indexOf('\n', from);
                if (nl < 0)
                    return false;
                checked = true;
                // A line of megabytes is judged by its shape alone: parsing
                // it here would copy it several times over on the acceptor's
                // thread, only for the handler to parse it again. A line that
                // closes but is not valid JSON is then answered as invalid
                // at once, where a shorter one waits for the end of stream.
                if (nl > bigLine)
                    return JsonSkim::closesOneContainer(QByteArrayView(soFar.constData(), nl));
                QJsonParseError error{};
                QJsonDocument::fromJson(QByteArray::fromRawData(soFar.constData(), nl), &error);
                return error.error == QJsonParseError::NoError;
            });
    };
    options.oversizeReply = [] { return Dispatcher::failure(QStringLiteral("too_large"), QStringLiteral("Request exceeds 8 MiB")); };
    options.timeoutReply = [] { return Dispatcher::failure(QStringLiteral("timeout"), QStringLiteral("Request timed out")); };
    options.refusedReply = [] {
        return Dispatcher::failure(QStringLiteral("unavailable"), QStringLiteral("Out of file descriptors; try again"));
    };
    options.warn = [](const QString &m) { DaemonLog::warn(QStringLiteral("server"), m); };
    options.stopping = &ShutdownFlag::isRaised;
    return options;
}

// A new configuration that changes roots, areas or keywords: read everything
// again. Config changes run under the writer lock already.
void followConfigChange(const ConfigChange &change, GtdStore &store, const ConfigStore &config, EntryWriter &idWriter,
                        ReminderMirror *mirror, FileWatcher *watcher, IndexUpdater *updater)
{
    if (mirror && change.enabledListsChanged)
        mirror->requestRefresh();
    if (!change.rootsChanged && !change.areasChanged && !change.orgChanged)
        return;
    GtdSettings next = SettingsReader::fromConfig(config);
    if (next.workspaces.isEmpty())
        return;
    for (const Workspace &w : next.workspaces)
        DaemonSetup::createSkeleton(w.root);
    store.setSettings(next);
    if (watcher && change.rootsChanged)
        watcher->setRoots(rootsOf(next));
    store.scanAll();
    if (next.assignIdsOnScan)
        IdAssigner::assignMissing(idWriter);
    // The index describes the new roots before a profile switch answers:
    // Tarsel reads it directly once it has restarted us.
    if (updater)
        updater->flush();
    DaemonLog::info(QStringLiteral("store"), QStringLiteral("configuration changed: rescanned"));
}

std::unique_ptr<FileWatcher> startFileWatcher(GtdStore &store, IndexUpdater *updater, MoveFollowUp &moves)
{
    auto watcher = std::make_unique<FileWatcher>([&store, updater, &moves](const QString &path) {
        store.markDirty(path);
        if (updater)
            updater->poke();
        if (store.recentMoves().concerns(path))
            moves.poke();
    });
    QString error;
    QElapsedTimer took;
    took.start();
    if (!watcher->start(rootsOf(store.settings()), &error)) {
        DaemonLog::warn(QStringLiteral("watch"), QStringLiteral("no file watcher: %1").arg(error));
    } else {
        store.collectReports = [w = watcher.get()] { w->drain(); };
        if (!ShutdownFlag::isRaised())
            DaemonLog::info(QStringLiteral("watch"), QStringLiteral("watching %1 folders (set up in %2 ms)")
                                                         .arg(watcher->watchedFolders()).arg(took.elapsed()));
    }
    return watcher;
}

// Serves until SIGTERM or SIGINT; SIGHUP re-reads the configuration and
// rescans, under the writer lock like every change.
void waitForStop(StopSignals &stops, std::mutex &writerLock, ConfigStore &config, EntryWriter &idWriter)
{
    while (stops.next() == SIGHUP) {
        DaemonLog::info(component, QStringLiteral("SIGHUP: rescanning"));
        std::lock_guard writing(writerLock);
        config.refreshIfChanged();
        idWriter.store().scanAll();
        if (idWriter.store().settings().assignIdsOnScan && !stops.stopping())
            IdAssigner::assignMissing(idWriter);
    }
}

// The model's requests wait for the first scan. A request waiting for it
// lets another worker of `serving` run, so that however long a large tree
// takes, requests that need no model are served; beyond a bound on such
// waits the answer is "not_ready" at once.
void gateOnFirstScan(Dispatcher &dispatcher, ReadyLatch &ready, UnixSocketServer *&serving)
{
    dispatcher.setReadyGate([&ready, &serving] {
        if (ready.isOpen())
            return true;
        serving->handlerWaits();
        const bool opened = ready.waitAmong(std::chrono::seconds(60), serving->waitingRoom());
        serving->handlerResumes();
        return opened;
    },
                            {QStringLiteral("gtd"), QStringLiteral("checklist")});
}

// Temporary files of stopped writers are hidden from the scan; clearing
// them away waits until requests are served.
void clearStaleTemporaries(GtdStore &store, const ConfigStore &config)
{
    // A save is kept beside a file only when found in none of the roots' files.
    LateWriteGuard::alsoLookIn(rootPaths(config));
    if (const int removed = store.removeStaleTemporaries(); removed > 0)
        DaemonLog::info(QStringLiteral("store"), QStringLiteral("removed %1 temporary files left by stopped writers").arg(removed));
}

// The first scan, the ids it found missing and the index written from it;
// then the ready latch opens and the index writer thread starts.
// False when a stop came first: then nothing of it is written.
bool scanUntilReady(GtdStore &store, std::mutex &writerLock, EntryWriter &idWriter, FileWatcher *watcher,
                    IndexUpdater *updater, ReadyLatch &ready, const QElapsedTimer &sinceStart)
{
    scanAndLog(store);
    if (ShutdownFlag::isRaised())
        return false;
    if (watcher) {
        std::lock_guard writing(writerLock);
        watcher->watchFolders(store.setupFolders());
    }
    {
        std::lock_guard writing(writerLock);
        assignMissingIds(idWriter);
    }
    // The index and gtd.json describe the first scan before any model request
    // is answered: Tarsel reads them directly once halvornd answers. The rows
    // are committed (readable) first; the writer thread copies them into the
    // main file (the checkpoint) once requests are served.
    QElapsedTimer indexing;
    indexing.start();
    if (updater)
        updater->flushLeavingCheckpoint();
    // Changes are counted from the data the first request is answered from.
    store.restartGenerationCount();
    ready.open();
    DaemonLog::info(component, QStringLiteral("ready %1 ms after start (index and gtd.json written in %2 ms)")
                                   .arg(sinceStart.elapsed()).arg(indexing.elapsed()));
    if (updater)
        updater->start();
    return true;
}

// Once ready: the rest of the start, then requests are served until a stop.
void serveUntilStopped(GtdStore &store, ConfigStore &config, Dispatcher &dispatcher, DaemonModules &modules,
                       EntryWriter &idWriter, StopSignals &stops, bool watch)
{
    // Tarsel's first request after a start reads the whole task list.
    modules.reads.prepareTaskList(store.model());
    clearStaleTemporaries(store, config);
    if (modules.mirror && !stops.stopping())
        modules.mirror->start();
    // config.yaml edited by hand or by Tarsel: taken in within about a second,
    // under the writer lock like every config command.
    ConfigWatcher configWatcher(config.path(), [&dispatcher, &config] {
        std::lock_guard writing(dispatcher.writerLock());
        config.refreshIfChanged();
    });
    QString error;
    if (!configWatcher.start(watch, &error) || !error.isEmpty())
        DaemonLog::warn(QStringLiteral("watch"), QStringLiteral("config.yaml watcher: %1").arg(error));
    waitForStop(stops, dispatcher.writerLock(), config, idWriter);
    configWatcher.stop();
}

// An arena for each thread of the shared pool, over which the first scan
// spreads its files, and two more. glibc gives each thread an arena of its
// own at its first allocation while there are fewer than the limit, and the
// existing ones in turn after that. The pool's threads are made first and
// allocate as they start (see KeptThreads), so each has an arena of its own
// for the scan: with two arenas for every thread, a quarter of the scan's
// time went to waiting for an arena's lock and the first start took twice as
// long. The threads made after them (the server's, some eighty) take the
// arenas in turn, so the arenas that keep freed memory for reuse (the copies
// a large file's update makes) stay a few, as many as the cores, instead of
// one per thread.
void limitMallocArenas()
{
    mallopt(M_ARENA_MAX, QThread::idealThreadCount() + 2);
}

// Everything a stop must do is done: no request runs, the socket is
// removed, the watchers and the index writer have ended and the index is
// committed and closed, gtd.json written. The process ends here rather than
// by freeing the model and the walks' records (hundreds of megabytes after
// a walk of a large linked tree) and waking each of some eighty idle
// threads to be joined, one after the other: on a machine with every core
// busy that teardown took longer than the stop itself. The lock and every
// other descriptor go with the process. The files halvornd replaced get the
// last look a normal exit gives them: bytes another program wrote into one
// after the replace are carried over, not lost with the process.
[[noreturn]] void endWithoutTeardown()
{
    LateWriteGuard::settle();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check a sanitized build makes at a normal exit.
    __lsan_do_leak_check();
#endif
    ::_exit(0);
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

void Daemon::tuneMemory(char *argv[])
{
    const char *tunables = ::getenv(MallocTunables::variable);
    // Not again after the restart below, and not over a choice of the user's.
    const bool chosen = tunables && MallocTunables::namesHugePages(QByteArray(tunables));
    QFile thp(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const bool offered = thp.open(QIODevice::ReadOnly) && !thp.readAll().contains("[never]");
    if (!chosen && offered) {
        const std::string before = tunables ? tunables : "";
        ::setenv(MallocTunables::variable, MallocTunables::withHugePages(QByteArray(tunables)).constData(), 1);
        ::execv("/proc/self/exe", argv);
        // Not restarted: go on as started.
        if (tunables)
            ::setenv(MallocTunables::variable, before.c_str(), 1);
        else
            ::unsetenv(MallocTunables::variable);
    }
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    limitMallocArenas();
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
    QElapsedTimer sinceStart;
    sinceStart.start();
    DaemonSetup::configureLogging(m_options);
    // A stop is heard from here on, in every phase; the orderly stop gets
    // 1.2 s of the 1.5 s its caller waits before it kills.
    StopSignals stops(DaemonSetup::blockStopSignals(), std::chrono::milliseconds(1200));
    if (!m_cache.prepare())
        return 1;
    InstanceLock lock(m_options.cacheDir + QStringLiteral("/halvornd.lock"));
    qint64 holder = 0;
    if (!lock.acquire(5000, &holder)) {
        DaemonLog::info(component, QStringLiteral("another halvornd is running (pid %1); exiting").arg(holder));
        return 0;
    }
    m_cache.holdLock(&lock);

    // The shared pool, which the scan and the reads of the tasks spread
    // their work over, makes its threads now and keeps them: a read that had
    // to make one while the clients hold every descriptor would end the
    // process (see KeptThreads).
    KeptThreads::makeAll(*QThreadPool::globalInstance(), &ShutdownFlag::isRaised);

    ConfigStore config(m_options.configPath);
    DaemonSetup::loadConfig(config, m_options);
    GtdSettings settings = SettingsReader::fromConfig(config);
    if (settings.workspaces.isEmpty())
        settings = settingsFor(m_options);
    DaemonSetup::createSkeleton(settings.workspaces.first().root);

    GtdStore store(settings);
    // Wanted by the first scan; loaded while the index is opened, which
    // mostly waits for the disk.
    Sha256::preload();
    std::unique_ptr<IndexUpdater> updater = DaemonSetup::openIndex(store, m_options.cacheDir);
    IndexUpdater *up = updater.get();
    store.onChanged = [up](const QStringList &paths, bool full) {
        if (up)
            up->filesChanged(paths, full);
    };
    if (m_options.check || m_options.reindex) {
        const auto model = scanAndLog(store);
        if (updater)
            updater->stop();
        return m_options.reindex ? 0 : printCheck(store, *model, config);
    }
    return serve(store, config, up, stops, sinceStart);
}

int Daemon::serve(GtdStore &store, ConfigStore &config, IndexUpdater *updater, StopSignals &stops,
                  const QElapsedTimer &sinceStart) const
{
    // The socket opens before the first scan; requests that need the model
    // wait for it on the ready latch.
    ReadyLatch ready;
    stops.setOnStop([&ready] { ready.abandon(); });
    Dispatcher dispatcher;
    UnixSocketServer *serving = nullptr; // set before the first request comes
    gateOnFirstScan(dispatcher, ready, serving);
    EntryWriter idWriter(store);
    // Mends what a save that raced a move did after the move answered.
    MoveFollowUp moveFollowUp(store);
    moveFollowUp.start(dispatcher.writerLock());
    // Moves a kill cut short are taken up again; moves from now on are kept there.
    store.recentMoves().keepIn(m_options.cacheDir + QStringLiteral("/moves-unsettled.json"));
    DaemonModules modules(store, config, dispatcher, m_options);
    std::unique_ptr<FileWatcher> watcher; // set and used under the writer lock
    config.setChangeCallback([&store, &config, &idWriter, &modules, &watcher, updater](const ConfigChange &change) {
        followConfigChange(change, store, config, idWriter, modules.mirror.get(), watcher.get(), updater);
        // Areas, contexts, delegates and the rest are data Tarsel shows.
        store.announceChange({config.path()});
    });
    // A change whose client stopped waiting before it began is left undone.
    dispatcher.clientGone = &ServedClient::hasGone;
    if (m_options.verbosity >= 1)
        dispatcher.requestLog = [](const QString &line) { DaemonLog::info(QStringLiteral("server"), line); };

    UnixSocketServer::Options serverOptions = requestFraming();
    serverOptions.socketLost = [this, &store, updater] { return m_cache.reclaim(store, updater); };
    UnixSocketServer server(m_options.socketPath,
                            [&dispatcher](const QByteArray &request) { return dispatcher.handlePieces(request); },
                            serverOptions);
    serving = &server;
    // From its bind on, the socket goes with the process however it ends,
    // also when a stop cuts the start short.
    stops.setLastWords([&server] { server.removeSocketFile(); });
    if (const int status = startServing(server); status >= 0) {
        stops.stopped();
        if (updater)
            updater->stop();
        return status;
    }
    // A stop that came while the server made its threads ends the start
    // here: no watcher and no scan are set up only to be taken down again.
    const bool stopped = ShutdownFlag::isRaised();
    if (!m_options.noWatch && !stopped) {
        // Under the writer lock: a configuration change may move the roots meanwhile.
        std::lock_guard writing(dispatcher.writerLock());
        watcher = startFileWatcher(store, updater, moveFollowUp);
    }
    if (!stopped && scanUntilReady(store, dispatcher.writerLock(), idWriter, watcher.get(), updater, ready, sinceStart))
        serveUntilStopped(store, config, dispatcher, modules, idWriter, stops, !m_options.noWatch);
    server.stop();
    moveFollowUp.stop();
    if (modules.mirror)
        modules.mirror->stop();
    if (watcher) {
        store.collectReports = nullptr;
        watcher->stop();
    }
    if (updater)
        updater->close();
    stops.stopped();
    DaemonLog::info(component, QStringLiteral("stopped"));
    endWithoutTeardown();
}

int Daemon::startServing(UnixSocketServer &server) const
{
    QString error;
    if (server.start(&error)) {
        DaemonLog::info(component, QStringLiteral("serving on %1").arg(m_options.socketPath));
        return -1;
    }
    if (server.startFailure() == UnixSocketServer::StartFailure::AlreadyServing) {
        DaemonLog::info(component, QStringLiteral("another halvornd answers on %1; exiting").arg(m_options.socketPath));
        return 0;
    }
    DaemonLog::error(component, QStringLiteral("cannot serve on %1: %2").arg(m_options.socketPath, error));
    return 1;
}

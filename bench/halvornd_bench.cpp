// Benchmark of halvornd: cold index build, one incremental re-index after a
// one-line change (the work only, no debounce), and over the socket of the
// real daemon: start to ready with the index written (a first start with no
// index, and a second start on the index it left), the latency of
// `gtd tasks`, `gtd metrics` and `gtd projects`, `gtd tasks` right after an
// outside edit, and peak memory; beside them Emacs's org-element parsing the
// same tree (`emacs --batch`), and at the end a summary of the figures users
// wait for, with the machine's load.
//
//   halvornd_bench [--no-daemon | --starts-only] [--by-hand] [--starts K] [--daemon PATH]
//                  [--emacs | --no-emacs] [--updates H] [N[/F] ...]
// N defaults to 10000 10000/20 100000 100000/200: N headings in files of
// about 50 headings each, or in F files (N/F: a few large files, where one
// file of about 500 headings is edited at 10,000 and at 100,000 headings).
// Emacs parses trees of up to 20,000 headings by default (about 40 s a run
// at 100,000): --emacs for every tree, --no-emacs for none. --no-daemon measures the in-process build and
// re-index only, --starts-only the daemon's starts only; --starts K times K first and K second starts (default 5,
// median reported); --daemon runs another halvornd binary (e.g. an older
// build, for a before/after comparison on the same trees). The daemon gets
// the environment Tarsel starts it with; --by-hand starts it without the
// malloc setting Tarsel gives it. --updates H updates one file of H headings
// twelve times over the socket and reports the daemon's memory after each
// (alone, unless trees are named too). --non-readers F/C times a probe
// (`gtd metrics`) sent after C clients that never read their ~300 KB task
// lists, at the limit that leaves the daemon F descriptors free (at rest
// it holds one for each of its threads), five times (alone, unless trees
// are named).
#include "GtdTreeGenerator.h"
#include "NonReaderProbe.h"

#include "data/DaemonExchange.h"
#include "data/SocketReplyText.h"
#include "data/TaskListReader.h"

#include "halvornd/server/Daemon.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/index/IndexWriter.h"
#include "halvornd/index/MetricsFile.h"
#include "platform/MallocTunables.h"
#include "platform/UnixSocketClient.h"
#include "platform/UnixSocketServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <cstdio>
#include <vector>

namespace {

double ms(qint64 ns) { return double(ns) / 1e6; }

QString loadText()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return QStringLiteral("load unknown");
    return QStringLiteral("load %1 %2 %3 on %4 cores")
        .arg(load[0], 0, 'f', 1).arg(load[1], 0, 'f', 1).arg(load[2], 0, 'f', 1).arg(QThread::idealThreadCount());
}

struct Latency
{
    double p50 = 0, p95 = 0;
    qint64 bytes = 0;
};

// Warm latency: one request first (the first one after start serialises
// every row), then `rounds` timed ones.
Latency measure(const QString &socket, const QByteArray &request, int rounds)
{
    std::vector<double> times;
    Latency out;
    UnixSocketClient::exchange(socket, request, std::chrono::seconds(60));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const auto r = UnixSocketClient::exchange(socket, request, std::chrono::seconds(60));
        times.push_back(ms(t.nsecsElapsed()));
        out.bytes = r.reply.size();
    }
    std::sort(times.begin(), times.end());
    out.p50 = times[times.size() / 2];
    out.p95 = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
    return out;
}

// User + system CPU time of a process so far.
qint64 cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
}

double memoryMb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return double(line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong()) / 1024.0;
    return 0;
}

struct StartOptions
{
    bool withDaemon = true;
    bool startsOnly = false;
    bool byHand = false; // without the malloc setting Tarsel starts it with
    enum class Emacs { Small, All, None } emacs = Emacs::Small;
    int starts = 5;
    QString binary = QStringLiteral(HALVORND_BINARY);
};

struct Started
{
    double serving = 0; // ms to the socket answering
    double ready = 0;   // ms to the first model reply: the index and gtd.json written
    bool metricsFile = false;
    double peakMb = 0;  // the daemon's resident memory at its peak, by then
    double cpuMs = 0;   // the daemon's processor time, by then
};

const QByteArray metricsRequest = "{\"module\":\"gtd\",\"cmd\":\"metrics\"}\n";

// Starts the daemon on `root` with `cache` and waits for its first model
// reply, which the ready latch holds until the index and gtd.json are written.
Started startDaemon(QProcess &daemon, const StartOptions &options, const QString &root, const QString &cache,
                    const QString &config)
{
    const QString socket = cache + QStringLiteral("/halvorn.sock");
    Started out;
    QElapsedTimer t;
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.setProcessEnvironment([&options] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALVORN_LOG"), QStringLiteral("warn"));
        // As Tarsel's launcher starts it, or as started by hand: without the
        // setting (this program took it for itself at its own start).
        if (!options.byHand)
            env.insert(QString::fromLatin1(MallocTunables::variable),
                       QString::fromLatin1(MallocTunables::withHugePages(qgetenv(MallocTunables::variable))));
        else
            env.remove(QString::fromLatin1(MallocTunables::variable));
        return env;
    }());
    t.start();
    daemon.start(options.binary, {QStringLiteral("--root"), root, QStringLiteral("--cache-dir"), cache,
                                  QStringLiteral("--config"), config});
    while (!UnixSocketServer::isServing(socket) && t.elapsed() < 60000)
        QThread::msleep(1);
    out.serving = ms(t.nsecsElapsed());
    while (!UnixSocketClient::exchange(socket, metricsRequest, std::chrono::seconds(60)).reply.contains("\"success\":true")
           && t.elapsed() < 120000)
        QThread::msleep(1);
    out.ready = ms(t.nsecsElapsed());
    out.metricsFile = QFile::exists(cache + QStringLiteral("/gtd.json"));
    out.peakMb = memoryMb(daemon.processId(), "VmHWM:");
    out.cpuMs = double(cpuMs(daemon.processId()));
    return out;
}

void stopDaemon(QProcess &daemon)
{
    daemon.terminate();
    if (!daemon.waitForFinished(10000)) {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// What the summary reports of one tree.
struct TreeFigures
{
    QString tree;
    int headings = 0;
    int files = 0;
    double firstStart = 0;  // median ms, no index
    double secondStart = 0; // median ms, index kept
    QString startLoad;
    double emacs = 0; // median ms of Emacs's org-element over the same tree; 0: not run
    QString emacsLoad;
    double editP50 = 0, editMax = 0; // a one-state edit seen by the next `gtd metrics`
    qint64 editsOver20 = 0;
    size_t edits = 0;
    QString editLoad;
};
std::vector<TreeFigures> summary;

// Emacs from its start to every file of the tree parsed by org-element, as
// someone who opens their org files in Emacs waits for them: each file read
// into a buffer in org-mode and parsed whole. Prints the count of headings
// it found so that a run that read nothing shows.
double timeEmacs(const QString &root, int runs)
{
    const QString script = QStringLiteral(
        "(progn (require 'org) (require 'org-element)"
        " (let ((files 0) (headings 0))"
        "  (dolist (f (directory-files-recursively (car command-line-args-left) \"\\\\.org\\\\'\"))"
        "   (setq files (1+ files))"
        "   (with-temp-buffer (insert-file-contents f) (delay-mode-hooks (org-mode))"
        "    (setq headings (+ headings (length (org-element-map (org-element-parse-buffer) 'headline #'identity))))))"
        "  (princ (format \"%d %d\" files headings)) (kill-emacs 0)))");
    std::vector<double> times;
    QByteArray found;
    for (int i = 0; i < runs; ++i) {
        QProcess emacs;
        QElapsedTimer t;
        t.start();
        emacs.start(QStringLiteral("emacs"), {QStringLiteral("--batch"), QStringLiteral("-Q"), QStringLiteral("--eval"), script, root});
        if (!emacs.waitForFinished(600000) || emacs.exitCode() != 0) {
            std::printf("Emacs org-element: not run (%s)\n", qPrintable(emacs.errorString()));
            return 0;
        }
        times.push_back(ms(t.nsecsElapsed()));
        found = emacs.readAllStandardOutput().trimmed();
    }
    std::sort(times.begin(), times.end());
    const QList<QByteArray> counts = found.split(' ');
    std::printf("Emacs org-element parse of the tree: median %8.1f ms over %d (%s files, %s headings; %s)\n",
                times[times.size() / 2], runs, counts.value(0).constData(), counts.value(1).constData(),
                qPrintable(loadText()));
    return times[times.size() / 2];
}

double printStarts(const char *what, const std::vector<Started> &starts)
{
    std::vector<double> serving, ready, peak, cpu;
    bool metrics = true;
    for (const Started &s : starts) {
        serving.push_back(s.serving);
        ready.push_back(s.ready);
        peak.push_back(s.peakMb);
        cpu.push_back(s.cpuMs);
        metrics = metrics && s.metricsFile;
    }
    std::printf("%s to ready, index written: median %8.1f ms (min %.1f, max %.1f over %zu; serving after %.1f ms; "
                "processor time %.0f ms; peak memory %.0f MB (max %.0f); gtd.json written by then: %s; %s)\n",
                what, median(ready), *std::min_element(ready.begin(), ready.end()),
                *std::max_element(ready.begin(), ready.end()), ready.size(), median(serving), median(cpu), median(peak),
                *std::max_element(peak.begin(), peak.end()), metrics ? "yes" : "no", qPrintable(loadText()));
    return median(ready);
}

// In process: the cold build and the one-file re-index. Returns the file
// that was edited.
QString buildInProcess(const QString &root, const QString &cache)
{
    DaemonOptions options = DaemonOptions::parse({QStringLiteral("--root"), root}, QDir::currentPath());
    GtdStore store(Daemon::settingsFor(options));
    IndexWriter writer(cache + QStringLiteral("/halvorn.db"));

    QElapsedTimer t;
    t.start();
    store.scanAll();
    const qint64 scanNs = t.nsecsElapsed();
    writer.rebuild(*store.model());
    const qint64 rebuildNs = t.nsecsElapsed();
    writer.checkpoint();
    const qint64 checkpointNs = t.nsecsElapsed();
    MetricsFile::write(cache + QStringLiteral("/gtd.json"), MetricsFile::compute(*store.model()));
    const qint64 coldNs = t.nsecsElapsed();
    std::printf("cold build (scan + parse + index + gtd.json): %8.1f ms  (scan and parse %.1f ms, index rows %.1f ms, "
                "checkpoint %.1f ms, %lld rows)\n",
                ms(coldNs), ms(scanNs), ms(rebuildNs - scanNs), ms(checkpointNs - rebuildNs),
                static_cast<long long>(writer.rowCount()));

    // One line changed in one file: re-read that file, one index batch, checkpoint, gtd.json.
    const QString path = store.model()->file(1).path;
    std::vector<double> reindex, reload, rows, checkpoint;
    for (int i = 0; i < 10; ++i) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        f.close();
        const qsizetype at = bytes.indexOf(i % 2 ? "** NEXT" : "** TODO");
        if (at >= 0)
            bytes.replace(at + 3, 4, i % 2 ? "TODO" : "NEXT");
        QFile w(path);
        w.open(QIODevice::WriteOnly);
        w.write(bytes);
        w.close();
        QElapsedTimer r;
        r.start();
        store.reloadFile(path);
        const qint64 reloaded = r.nsecsElapsed();
        writer.replaceFiles(*store.model(), QStringList{path} + store.model()->filesDependingOn({path}));
        const qint64 replaced = r.nsecsElapsed();
        writer.checkpoint();
        const qint64 checkpointed = r.nsecsElapsed();
        MetricsFile::write(cache + QStringLiteral("/gtd.json"), MetricsFile::compute(*store.model()));
        reindex.push_back(ms(r.nsecsElapsed()));
        reload.push_back(ms(reloaded));
        rows.push_back(ms(replaced - reloaded));
        checkpoint.push_back(ms(checkpointed - replaced));
    }
    for (auto *v : {&reindex, &reload, &rows, &checkpoint})
        std::sort(v->begin(), v->end());
    std::printf("one-file re-index after a one-line change:   %8.1f ms median (%.1f max; re-read and model %.1f, "
                "rows %.1f, checkpoint %.1f)\n",
                reindex[5], reindex.back(), reload[5], rows[5], checkpoint[5]);
    return path;
}

void run(int headings, int fileCount, const StartOptions &startOptions)
{
    QTemporaryDir dir(QStringLiteral("/tmp/hvbench-XXXXXX"));
    const QString root = dir.path() + QStringLiteral("/GTD");
    const QString cache = dir.path() + QStringLiteral("/cache");
    QDir().mkpath(cache);
    const auto gen = GtdTreeGenerator::generate(root, headings, 1, fileCount);
    std::printf("\n== %d headings in %d files (%.1f MB; %s)\n", gen.headings, gen.files, double(gen.bytes) / 1e6,
                qPrintable(loadText()));
    TreeFigures figures;
    figures.tree = QStringLiteral("%1 headings in %2 files").arg(gen.headings).arg(gen.files);
    figures.headings = gen.headings;
    figures.files = gen.files;
    const bool withEmacs = startOptions.emacs == StartOptions::Emacs::All
        || (startOptions.emacs == StartOptions::Emacs::Small && headings <= 20000);

    const QString path = startOptions.startsOnly ? QString() : buildInProcess(root, cache);
    if (!startOptions.withDaemon)
        return;
    if (withEmacs) {
        figures.emacs = timeEmacs(root, headings <= 20000 ? 3 : 1);
        figures.emacsLoad = loadText();
    }
    // The real daemon on the same tree. First starts: each with a cache of
    // its own, the index built from nothing. Second starts: on the index the
    // previous run left. The ready latch holds model requests until the
    // index and gtd.json are written, so the first model reply marks both.
    const QString config = dir.path() + QStringLiteral("/config.yaml");
    std::vector<Started> firstStarts, secondStarts;
    QString daemonCache;
    for (int k = 0; k < std::max(1, startOptions.starts); ++k) {
        daemonCache = dir.path() + QStringLiteral("/daemon-cache-%1").arg(k);
        QProcess first;
        firstStarts.push_back(startDaemon(first, startOptions, root, daemonCache, config));
        stopDaemon(first);
    }
    figures.firstStart = printStarts("first start (no index)", firstStarts);
    figures.startLoad = loadText();
    if (figures.emacs > 0)
        std::printf("first start to ready against Emacs's parse: %.1fx faster\n", figures.emacs / figures.firstStart);
    QProcess daemon;
    for (int k = 0; k < std::max(1, startOptions.starts); ++k) {
        secondStarts.push_back(startDaemon(daemon, startOptions, root, daemonCache, config));
        if (k + 1 < std::max(1, startOptions.starts))
            stopDaemon(daemon);
    }
    figures.secondStart = printStarts("second start (index kept)", secondStarts);
    if (startOptions.startsOnly) {
        std::printf("daemon memory after start: peak %.0f MB\n", memoryMb(daemon.processId(), "VmHWM:"));
        stopDaemon(daemon);
        summary.push_back(figures);
        return;
    }
    // Requests are measured on the daemon of the last second start.
    const QString socket = daemonCache + QStringLiteral("/halvorn.sock");
    const int rounds = headings > 50000 ? 10 : 30;
    const QByteArray tasksRequest = "{\"module\":\"gtd\",\"cmd\":\"tasks\",\"params\":{}}\n";
    const qint64 firstTasks = cpuMs(daemon.processId());
    QElapsedTimer first;
    first.start();
    UnixSocketClient::exchange(socket, tasksRequest, std::chrono::seconds(60));
    std::printf("gtd tasks, first after start: %8.1f ms (daemon CPU %lld ms)\n", ms(first.nsecsElapsed()),
                static_cast<long long>(cpuMs(daemon.processId()) - firstTasks));
    const qint64 beforeTasks = cpuMs(daemon.processId());
    const Latency tasks = measure(socket, tasksRequest, rounds);
    std::printf("gtd tasks:   p50 %8.1f ms, p95 %8.1f ms (reply %.1f MB, daemon CPU %.1f ms a request)\n", tasks.p50,
                tasks.p95, double(tasks.bytes) / 1e6, double(cpuMs(daemon.processId()) - beforeTasks) / (rounds + 1));
    // The same list as Tarsel's HalvornClient takes it: read, UTF-8 check,
    // JSON parse of the whole reply.
    {
        std::vector<double> times;
        for (int i = 0; i < std::min(rounds, 5); ++i) {
            QElapsedTimer c;
            c.start();
            const auto reply = DaemonExchange::send(socket, tasksRequest.chopped(1), std::chrono::seconds(60), {});
            const auto object = reply ? SocketReplyText::object(*reply) : std::nullopt;
            times.push_back(ms(c.nsecsElapsed()));
            if (!object || !object->value(QStringLiteral("data")).isArray())
                std::printf("gtd tasks through the client: no list\n");
        }
        std::sort(times.begin(), times.end());
        std::printf("gtd tasks through Tarsel's client (read, check, parse): p50 %8.1f ms\n", times[times.size() / 2]);
    }
    // The compact form Tarsel's task records are read from (only their
    // members), through the reader Tarsel uses (TaskListReader, simdjson).
    {
        const QByteArray compactRequest = TaskListReader::request().toJson() + '\n';
        const Latency compact = measure(socket, compactRequest, rounds);
        std::printf("gtd tasks, compact form: p50 %8.1f ms, p95 %8.1f ms (reply %.1f MB)\n", compact.p50, compact.p95,
                    double(compact.bytes) / 1e6);
        std::vector<double> times;
        for (int i = 0; i < std::min(rounds, 5); ++i) {
            QElapsedTimer c;
            c.start();
            const auto reply = DaemonExchange::send(socket, compactRequest.chopped(1), std::chrono::seconds(60), {});
            const auto items = reply ? TaskListReader::read(*reply) : std::nullopt;
            times.push_back(ms(c.nsecsElapsed()));
            if (!items)
                std::printf("gtd tasks, compact form: no list\n");
        }
        std::sort(times.begin(), times.end());
        std::printf("gtd tasks, compact form into Tarsel's task records: p50 %8.1f ms\n", times[times.size() / 2]);
    }
    const Latency metrics = measure(socket, metricsRequest, 50);
    std::printf("gtd metrics: p50 %8.1f ms, p95 %8.1f ms\n", metrics.p50, metrics.p95);
    const qint64 beforeProjects = cpuMs(daemon.processId());
    const Latency projects = measure(socket, "{\"module\":\"gtd\",\"cmd\":\"projects\",\"params\":{}}\n", rounds);
    std::printf("gtd projects: p50 %8.1f ms, p95 %8.1f ms (reply %.1f MB, daemon CPU %.1f ms a request)\n", projects.p50,
                projects.p95, double(projects.bytes) / 1e6, double(cpuMs(daemon.processId()) - beforeProjects) / (rounds + 1));
    // One file edited from outside, then the task list at once: the reply
    // must hold the edit (the watcher's report is taken in first).
    std::vector<double> afterEdit;
    int seen = 0;
    const qint64 beforeEdits = cpuMs(daemon.processId());
    for (int i = 0; i < 20; ++i) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        f.close();
        const QByteArray marker = "Edited " + QByteArray::number(1000 + i);
        const qsizetype at = bytes.indexOf("* ", 0);
        const qsizetype eol = bytes.indexOf('\n', at);
        bytes.insert(eol, " " + marker);
        QFile w(path);
        w.open(QIODevice::WriteOnly);
        w.write(bytes);
        w.close();
        QElapsedTimer r;
        r.start();
        const auto reply = UnixSocketClient::exchange(socket, "{\"module\":\"gtd\",\"cmd\":\"tasks\"}\n", std::chrono::seconds(60));
        afterEdit.push_back(ms(r.nsecsElapsed()));
        seen += reply.reply.contains(marker) ? 1 : 0;
    }
    std::sort(afterEdit.begin(), afterEdit.end());
    std::printf("gtd tasks right after an outside edit: p50 %8.1f ms, max %8.1f ms, daemon CPU %.1f ms a request; "
                "%d of 20 replies held the edit\n",
                afterEdit[10], afterEdit.back(), double(cpuMs(daemon.processId()) - beforeEdits) / 20, seen);
    // One state changed in the same file from outside, then the counts at
    // once: the next request must hold the change (the `next` count moves by
    // one), and its time is the re-read of one file plus what the change
    // costs the rest of the model.
    {
        std::vector<double> times;
        int held = 0;
        const auto nextCount = [](const QByteArray &reply) {
            const qsizetype at = reply.indexOf("\"next\":");
            return at < 0 ? -1 : reply.mid(at + 7, 12).split(',').first().toLongLong();
        };
        qint64 next = nextCount(UnixSocketClient::exchange(socket, metricsRequest, std::chrono::seconds(60)).reply);
        for (int i = 0; i < 40; ++i) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QByteArray bytes = f.readAll();
            f.close();
            const bool toNext = i % 2 == 0;
            const qsizetype at = bytes.indexOf(toNext ? "** TODO " : "** NEXT ");
            if (at < 0)
                break;
            bytes.replace(at + 3, 4, toNext ? "NEXT" : "TODO");
            QFile w(path);
            w.open(QIODevice::WriteOnly);
            w.write(bytes);
            w.close();
            QElapsedTimer r;
            r.start();
            const auto reply = UnixSocketClient::exchange(socket, metricsRequest, std::chrono::seconds(60));
            times.push_back(ms(r.nsecsElapsed()));
            const qint64 now = nextCount(reply.reply);
            held += now == next + (toNext ? 1 : -1) ? 1 : 0;
            next = now;
        }
        if (!times.empty()) {
            const auto over = std::count_if(times.begin(), times.end(), [](double t) { return t > 20.0; });
            std::sort(times.begin(), times.end());
            std::printf("gtd metrics right after a one-state outside edit: p50 %8.1f ms, max %8.1f ms, over 20 ms in "
                        "%lld of %zu; %d replies held the edit (%s)\n",
                        times[times.size() / 2], times.back(), static_cast<long long>(over), times.size(), held,
                        qPrintable(loadText()));
            figures.editP50 = times[times.size() / 2];
            figures.editMax = times.back();
            figures.editsOver20 = over;
            figures.edits = times.size();
            figures.editLoad = loadText();
        }
    }
    std::printf("daemon memory: peak %.0f MB, now %.0f MB\n", memoryMb(daemon.processId(), "VmHWM:"),
                memoryMb(daemon.processId(), "VmRSS:"));
    stopDaemon(daemon);
    summary.push_back(figures);
}

// Updates of one large file over the socket: the daemon's resident memory
// after each, which levels off when an update reuses the memory the ones
// before it freed, and grows with every update when each lands in a malloc
// arena of its own.
void runUpdates(int headings, const StartOptions &startOptions)
{
    QTemporaryDir dir(QStringLiteral("/tmp/hvbench-XXXXXX"));
    const QString root = dir.path() + QStringLiteral("/GTD");
    const QString cache = dir.path() + QStringLiteral("/cache");
    const auto gen = GtdTreeGenerator::generate(root, headings, 1, 1);
    std::printf("\n== updates of one file of %d headings (%.1f MB; %s)\n", gen.headings, double(gen.bytes) / 1e6,
                qPrintable(loadText()));
    QProcess daemon;
    startDaemon(daemon, startOptions, root, cache, dir.path() + QStringLiteral("/config.yaml"));
    const QString socket = cache + QStringLiteral("/halvorn.sock");
    QString line = QStringLiteral("resident memory: %1 MB at ready").arg(memoryMb(daemon.processId(), "VmRSS:"), 0, 'f', 0);
    for (int k = 0; k < 12; ++k) {
        const QByteArray request = "{\"module\":\"gtd\",\"cmd\":\"update\",\"params\":{\"task_id\":\"bench-"
            + QByteArray::number(k * 997 % gen.headings) + "\",\"title\":\"Changed " + QByteArray::number(k) + "\"}}\n";
        const bool ok = UnixSocketClient::exchange(socket, request, std::chrono::seconds(60)).reply.contains("\"success\":true");
        line += QStringLiteral(", %1%2").arg(memoryMb(daemon.processId(), "VmRSS:"), 0, 'f', 0).arg(ok ? "" : " (failed)");
    }
    std::printf("%s MB after each of 12 updates; peak %.0f MB\n", qPrintable(line), memoryMb(daemon.processId(), "VmHWM:"));
    stopDaemon(daemon);
}

// The figures users wait for, one line each, with the load beside them.
void printSummary()
{
    std::printf("\n== summary (%s)\n", qPrintable(loadText()));
    for (const TreeFigures &f : summary) {
        std::printf("%s:\n", qPrintable(f.tree));
        std::printf("  first start -> ready (no index):  median %8.1f ms (%s)\n", f.firstStart, qPrintable(f.startLoad));
        std::printf("  second start -> ready (index):    median %8.1f ms\n", f.secondStart);
        if (f.emacs > 0)
            std::printf("  Emacs org-element on the tree:    median %8.1f ms (%s): halvornd's first start %.1fx faster\n",
                        f.emacs, qPrintable(f.emacsLoad), f.emacs / f.firstStart);
        if (f.edits > 0)
            std::printf("  one-file edit seen by the next request: p50 %.1f ms, max %.1f ms, over 20 ms in %lld of %zu (%s)\n",
                        f.editP50, f.editMax, static_cast<long long>(f.editsOver20), f.edits, qPrintable(f.editLoad));
    }
    // The same edit (one state in a file of about 500 headings) at 10,000 and
    // at 100,000 headings: flat when the two are about equal.
    const auto fewLarge = [](int headings) -> const TreeFigures * {
        for (const TreeFigures &f : summary)
            if (f.headings >= headings && f.headings < headings + headings / 10 && f.edits > 0 && f.files > 0
                && f.headings / f.files >= 400)
                return &f;
        return nullptr;
    };
    if (const TreeFigures *small = fewLarge(10000), *large = fewLarge(100000); small && large)
        std::printf("the same one-file edit at 100,000 against 10,000 headings: %.1f ms against %.1f ms (%.2fx)\n",
                    large->editP50, small->editP50, large->editP50 / small->editP50);
}

} // namespace

int main(int argc, char *argv[])
{
    Daemon::tuneMemory(argv); // as in halvornd, so the in-process figures match
    QCoreApplication app(argc, argv);
    QList<QPair<int, int>> sizes; // headings, files (0: about 50 headings a file)
    QList<int> updates;           // headings of one file updated again and again
    QList<QPair<int, int>> nonReaders; // descriptors left free, clients
    StartOptions options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--no-daemon")
            options.withDaemon = false;
        else if (arg == "--starts-only")
            options.startsOnly = true;
        else if (arg == "--by-hand")
            options.byHand = true;
        else if (arg == "--starts" && i + 1 < argc)
            options.starts = QByteArray(argv[++i]).toInt();
        else if (arg == "--emacs")
            options.emacs = StartOptions::Emacs::All;
        else if (arg == "--no-emacs")
            options.emacs = StartOptions::Emacs::None;
        else if (arg == "--daemon" && i + 1 < argc)
            options.binary = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--updates" && i + 1 < argc)
            updates << QByteArray(argv[++i]).toInt();
        else if (arg == "--non-readers" && i + 1 < argc) {
            const QList<QByteArray> pair = QByteArray(argv[++i]).split('/');
            nonReaders << qMakePair(pair.value(0).toInt(), pair.value(1).toInt());
        }
        else
            sizes << qMakePair(arg.split('/').first().toInt(), arg.contains('/') ? arg.split('/').last().toInt() : 0);
    }
    for (const int headings : std::as_const(updates))
        runUpdates(headings, options);
    for (const auto &[freeDescriptors, clients] : std::as_const(nonReaders))
        NonReaderProbe::report(freeDescriptors, clients);
    if (sizes.isEmpty() && (!updates.isEmpty() || !nonReaders.isEmpty()))
        return 0;
    if (sizes.isEmpty())
        sizes = {{10000, 0}, {10000, 20}, {100000, 0}, {100000, 200}};
    for (const auto &[headings, files] : sizes)
        run(headings, files, options);
    printSummary();
    return 0;
}

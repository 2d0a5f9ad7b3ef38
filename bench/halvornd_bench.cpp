// Benchmark of halvornd: cold index build, one incremental re-index after a
// one-line change (the work only, no debounce), and over the socket of the
// real daemon: start to ready, the latency of `gtd tasks`, `gtd metrics` and
// `gtd projects`, `gtd tasks` right after an outside edit, and peak memory.
//
//   halvornd_bench [--no-daemon] [N ...]   default: 10000 100000
// --no-daemon measures the in-process build and re-index only.
#include "GtdTreeGenerator.h"

#include "data/DaemonExchange.h"
#include "data/SocketReplyText.h"

#include "halvornd/server/Daemon.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/index/IndexWriter.h"
#include "halvornd/index/MetricsFile.h"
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
#include <cstring>
#include <unistd.h>
#include <cstdio>
#include <vector>

namespace {

double ms(qint64 ns) { return double(ns) / 1e6; }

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

void run(int headings, bool withDaemon)
{
    QTemporaryDir dir(QStringLiteral("/tmp/hvbench-XXXXXX"));
    const QString root = dir.path() + QStringLiteral("/GTD");
    const QString cache = dir.path() + QStringLiteral("/cache");
    QDir().mkpath(cache);
    const auto gen = GtdTreeGenerator::generate(root, headings);
    std::printf("\n== %d headings in %d files (%.1f MB)\n", gen.headings, gen.files, double(gen.bytes) / 1e6);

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

    if (!withDaemon)
        return;
    // The real daemon, started on the same tree with a cache of its own: a
    // first start, the index built from nothing.
    const QString daemonCache = dir.path() + QStringLiteral("/daemon-cache");
    const QString socket = daemonCache + QStringLiteral("/halvorn.sock");
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    t.restart();
    daemon.start(QStringLiteral(HALVORND_BINARY), {QStringLiteral("--root"), root, QStringLiteral("--cache-dir"), daemonCache,
                                                   QStringLiteral("--config"), dir.path() + QStringLiteral("/config.yaml")});
    while (!UnixSocketServer::isServing(socket) && t.elapsed() < 60000)
        QThread::msleep(5);
    std::printf("daemon start to serving:                     %8.1f ms\n", ms(t.nsecsElapsed()));
    // Model requests wait for the first scan; latencies are measured after it.
    const QByteArray metricsRequest = "{\"module\":\"gtd\",\"cmd\":\"metrics\"}\n";
    while (!UnixSocketClient::exchange(socket, metricsRequest, std::chrono::seconds(60)).reply.contains("\"success\":true")
           && t.elapsed() < 120000)
        QThread::msleep(5);
    std::printf("daemon start to first model reply:           %8.1f ms\n", ms(t.nsecsElapsed()));
    // The index and gtd.json are written before the first model reply.
    std::printf("gtd.json written by then:                    %s\n",
                QFile::exists(daemonCache + QStringLiteral("/gtd.json")) ? "yes" : "no");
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
    std::printf("daemon memory: peak %.0f MB, now %.0f MB\n", memoryMb(daemon.processId(), "VmHWM:"),
                memoryMb(daemon.processId(), "VmRSS:"));
    daemon.terminate();
    daemon.waitForFinished(5000);
}

} // namespace

int main(int argc, char *argv[])
{
    Daemon::tuneMemory(); // as in halvornd, so the in-process figures match
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    bool withDaemon = true;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-daemon")
            withDaemon = false;
        else
            sizes << QByteArray(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    for (int n : sizes)
        run(n, withDaemon);
    return 0;
}

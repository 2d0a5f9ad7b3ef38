// Benchmark of halvornd: cold index build, one incremental re-index after a
// one-line change (the work only, no debounce), and the latency of
// `gtd tasks` and `gtd metrics` over the socket of the real daemon.
//
//   halvornd_bench [--no-daemon] [N ...]   default: 10000 100000
// --no-daemon measures the in-process build and re-index only.
#include "GtdTreeGenerator.h"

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
#include <cstdio>
#include <vector>

namespace {

double ms(qint64 ns) { return double(ns) / 1e6; }

struct Latency
{
    double p50 = 0, p95 = 0;
    qint64 bytes = 0;
};

Latency measure(const QString &socket, const QByteArray &request, int rounds)
{
    std::vector<double> times;
    Latency out;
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
    writer.checkpoint();
    MetricsFile::write(cache + QStringLiteral("/gtd.json"), MetricsFile::compute(*store.model()));
    const qint64 coldNs = t.nsecsElapsed();
    std::printf("cold build (scan + parse + index + gtd.json): %8.1f ms  (scan and parse %.1f ms, %lld rows)\n",
                ms(coldNs), ms(scanNs), static_cast<long long>(writer.rowCount()));

    // One line changed in one file: re-read that file, one index batch, checkpoint, gtd.json.
    const QString path = store.model()->file(1).path;
    std::vector<double> reindex;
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
        writer.replaceFiles(*store.model(), {path});
        writer.checkpoint();
        MetricsFile::write(cache + QStringLiteral("/gtd.json"), MetricsFile::compute(*store.model()));
        reindex.push_back(ms(r.nsecsElapsed()));
    }
    std::sort(reindex.begin(), reindex.end());
    std::printf("one-file re-index after a one-line change:   %8.1f ms median (%.1f max)\n", reindex[5], reindex.back());

    if (!withDaemon)
        return;
    // The real daemon, started on the same tree.
    const QString socket = cache + QStringLiteral("/halvorn.sock");
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QFile::remove(cache + QStringLiteral("/gtd.json")); // the daemon writes its own
    t.restart();
    daemon.start(QStringLiteral(HALVORND_BINARY), {QStringLiteral("--root"), root, QStringLiteral("--cache-dir"), cache,
                                                   QStringLiteral("--no-watch"), QStringLiteral("--config"),
                                                   dir.path() + QStringLiteral("/config.yaml")});
    while (!UnixSocketServer::isServing(socket) && t.elapsed() < 60000)
        QThread::msleep(5);
    std::printf("daemon start to serving:                     %8.1f ms\n", ms(t.nsecsElapsed()));
    // Model requests wait for the first scan; latencies are measured after it.
    const QByteArray metricsRequest = "{\"module\":\"gtd\",\"cmd\":\"metrics\"}\n";
    while (!UnixSocketClient::exchange(socket, metricsRequest, std::chrono::seconds(60)).reply.contains("\"success\":true")
           && t.elapsed() < 120000)
        QThread::msleep(5);
    std::printf("daemon start to first model reply:           %8.1f ms\n", ms(t.nsecsElapsed()));
    // The index is written after the first scan, off the request path; let it
    // finish so that latencies are those of a settled daemon.
    while (!QFile::exists(cache + QStringLiteral("/gtd.json")) && t.elapsed() < 120000)
        QThread::msleep(5);
    std::printf("daemon start to index written:               %8.1f ms\n", ms(t.nsecsElapsed()));
    const int rounds = headings > 50000 ? 10 : 30;
    const Latency tasks = measure(socket, "{\"module\":\"gtd\",\"cmd\":\"tasks\",\"params\":{}}\n", rounds);
    std::printf("gtd tasks:   p50 %8.1f ms, p95 %8.1f ms (reply %.1f MB)\n", tasks.p50, tasks.p95, double(tasks.bytes) / 1e6);
    const Latency metrics = measure(socket, metricsRequest, 50);
    std::printf("gtd metrics: p50 %8.1f ms, p95 %8.1f ms\n", metrics.p50, metrics.p95);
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

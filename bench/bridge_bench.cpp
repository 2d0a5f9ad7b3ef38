// halvorn-bridge's calendar reads over a generated tree of 5,000 events: the
// real daemon in a temporary home, the first "events" request after start
// and warm requests after it, with the machine's load printed beside them.
#include "CalendarTreeGenerator.h"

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
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {
double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// getloadavg() returns how many samples it filled in; with fewer than three, nothing is printed.
void printLoad(const char *when)
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %s: %.2f %.2f %.2f (%d cores)\n", when, load[0], load[1], load[2],
                    QThread::idealThreadCount());
}

// CPU time the process has used so far (user + system), in ms; on a busy
// machine this says more than the wall clock.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // split starts after the last one. Index 0 is then field 3, which puts utime at index 11 and
    // stime at 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3, utime 14 and stime 15 (1-based).
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    // Ticks become milliseconds through the system's tick rate: at 100 ticks a second, 250 ticks
    // are 2500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Timed
{
    double ms = 0;
    qsizetype bytes = 0;
    bool ok = false;
};

// ok needs both a completed exchange and a success reply. The braced list is evaluated from left
// to right, so the clock is read before the reply is searched.
Timed ask(const QString &socket, const QByteArray &request)
{
    QElapsedTimer t;
    t.start();
    const UnixSocketResult result = UnixSocketClient::exchange(socket, request, std::chrono::seconds(120));
    return {ms(t.nsecsElapsed()), result.reply.size(), result.ok && result.reply.contains("\"success\":true")};
}

// Needs at least one round, since the percentiles index into the list. Failed requests are
// reported but their times stay in. For 50 rounds p95 is index 47; for 20 it is index 19, the same
// value as max.
void report(const char *label, const QString &socket, const QByteArray &request, int rounds)
{
    std::vector<double> times;
    qsizetype bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        const Timed timed = ask(socket, request);
        if (!timed.ok)
            std::printf("  request failed\n");
        times.push_back(timed.ms);
        bytes = timed.bytes;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-34s p50 %7.1f ms  p95 %7.1f ms  max %7.1f ms  (reply %.1f kB, %d rounds)\n", label,
                times[times.size() / 2], times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))],
                times.back(), double(bytes) / 1e3, rounds);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::atoi(argv[1]) : 5000;
    // Declared before the QProcess, so the process object is destroyed first and the directory is
    // removed after it.
    QTemporaryDir home(QStringLiteral("/tmp/hbbench-XXXXXX"));
    const QString root = home.path() + QStringLiteral("/.local/share/halvorn/calendars");
    for (const char *folder : {"reminders", "contacts"})
        QDir().mkpath(home.path() + QStringLiteral("/.local/share/halvorn/") + QLatin1String(folder));
    const CalendarTreeGenerator::Result tree = CalendarTreeGenerator::generate(root, events);
    std::printf("== %d events (%d recurring) in %d files, %.1f MB\n", tree.events, tree.recurring, tree.events,
                double(tree.bytes) / 1e6);
    printLoad("before");

    QProcess daemon;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home, config and cache all point into the temporary directory, away from the user's own; the
    // socket path below follows from the cache setting.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    daemon.setProcessEnvironment(environment);
    daemon.setStandardOutputFile(QProcess::nullDevice());
    const QString socket = home.path() + QStringLiteral("/.cache/halvorn/halvorn-bridge.sock");
    QElapsedTimer t;
    t.start();
    daemon.start(QStringLiteral(BRIDGE_BINARY), {QStringLiteral("daemon")});
    // Polls every 2 ms, which bounds how finely the start time is resolved. After 60 s it goes on
    // regardless, and the requests below then show the failure.
    while (!UnixSocketServer::isServing(socket) && t.elapsed() < 60000)
        QThread::msleep(2);
    std::printf("daemon start to serving:           %7.1f ms\n", ms(t.nsecsElapsed()));

    const QByteArray week = R"({"module":"calendar","cmd":"events"})";
    // Read before the request, so the difference printed with it leaves out the CPU spent on
    // starting up.
    const double cpuBefore = cpuMs(daemon.processId());
    const Timed first = ask(socket, week);
    std::printf("first events request after start:  %7.1f ms  (%s, reply %.1f kB, daemon CPU %.1f ms)\n", first.ms,
                first.ok ? "ok" : "FAILED", double(first.bytes) / 1e3, cpuMs(daemon.processId()) - cpuBefore);
    const double warmCpuBefore = cpuMs(daemon.processId());
    report("warm events (today + 7 days):", socket, week, 50);
    // The divisor has to match the number of rounds passed to report() just above.
    std::printf("  daemon CPU per warm events request: %.1f ms\n", (cpuMs(daemon.processId()) - warmCpuBefore) / 50);
    report("warm today:", socket, R"({"module":"calendar","cmd":"today"})", 50);
    report("warm events (30 days back/ahead):", socket,
           R"({"module":"calendar","cmd":"events","params":{"days_back":30,"days_ahead":30}})", 20);
    // The id is that of the last event in the default tree, numbered from 0 and padded to five
    // digits; it exists only with at least 5,000 events.
    report("warm get (one event by id):", socket,
           R"({"module":"calendar","cmd":"get","params":{"id":"event-04999"}})", 50);
    printLoad("after");
    daemon.terminate();
    // Gives the daemon up to five seconds to end on its own; the QProcess destructor kills it if
    // it is still running.
    daemon.waitForFinished(5000);
    return 0;
}

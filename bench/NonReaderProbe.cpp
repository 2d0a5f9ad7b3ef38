/*
 * Measures how long one request to the daemon takes while other clients leave their replies unread
 * and the daemon is short of file descriptors. report() writes the task list, gives each of five
 * runs a new home and daemon, and prints what run() returns. run() depends on its order: it sizes
 * the reply, lowers the daemon's limit, brings in the non-readers, times the probe, samples CPU
 * with and without them, then puts the limit back.
 */
#include "NonReaderProbe.h"

#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/DescriptorSlots.h"
#include "support/HostileClients.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {
// Blocks for the whole second and returns the difference of two readings, so CPU the daemon used
// earlier stays out of the figure.
double daemonCpuOverASecond(const DaemonUnderTest &daemon)
{
    const auto before = daemon.processorTime();
    QThread::msleep(1000);
    return double((daemon.processorTime() - before).count());
}

const QByteArray taskListRequest = "{\"module\":\"gtd\",\"cmd\":\"tasks\"}\n";
} // namespace

void NonReaderProbe::report(int freeDescriptors, int nonReaders)
{
    // A lambda because the load is read twice, for the heading and again for the closing range,
    // and may have moved in between.
    const auto load = [] {
        double avg[3] = {0, 0, 0};
        return getloadavg(avg, 3) == 3 ? QStringLiteral("load %1 %2 %3 on %4 cores")
                                             .arg(avg[0], 0, 'f', 1).arg(avg[1], 0, 'f', 1).arg(avg[2], 0, 'f', 1)
                                             .arg(QThread::idealThreadCount())
                                       : QStringLiteral("load unknown");
    };
    std::printf("\n== a probe behind %d clients that never read, %d descriptors left free (%s)\n", nonReaders,
                freeDescriptors, qPrintable(load()));
    // A task list of about 300 KB.
    QByteArray org = "#+TITLE: Work\n";
    for (int i = 0; i < 300; ++i)
        org += "* TODO Task number " + QByteArray::number(i) + " with a title long enough to weigh something\n"
               "  :PROPERTIES:\n"
               "  :ID: task-" + QByteArray::number(i) + "\n"
               "  :END:\n"
               "  Some notes for the task, so that its reply carries a body as well.\n";
    std::vector<double> probes;
    for (int k = 0; k < 5; ++k) {
        TempHome home;
        home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n");
        home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), org);
        // Declared after its home, so it is destroyed first, while the home object still exists.
        const auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        if (!daemon->isReady()) {
            std::printf("halvornd did not start: %s\n", qPrintable(daemon->error()));
            return;
        }
        const Run r = run(*daemon, freeDescriptors, nonReaders);
        const QString answer = r.probeMs < 0 ? QStringLiteral("no answer within 60 s")
                                             : QStringLiteral("probe answered%1 in %2 s")
                                                   .arg(r.answered ? "" : " with a failure")
                                                   .arg(r.probeMs / 1000, 0, 'f', 3);
        std::printf("limit %ld: %s (replies of %.0f KB; daemon CPU %.0f ms in the second after it, %.0f ms in the "
                    "second after the clients left)\n",
                    r.limit, qPrintable(answer), double(r.replyBytes) / 1024, r.busyCpuMs, r.idleCpuMs);
        // Runs without an answer keep probeMs at -1 and stay out of the range: with one such run
        // in five, the last line speaks of 4 runs. A failure reply still counts as an answer here.
        if (r.probeMs >= 0)
            probes.push_back(r.probeMs / 1000);
    }
    std::sort(probes.begin(), probes.end());
    if (!probes.empty())
        std::printf("probe: %.3f to %.3f s over %zu runs (%s)\n", probes.front(), probes.back(), probes.size(),
                    qPrintable(load()));
}

NonReaderProbe::Run NonReaderProbe::run(DaemonUnderTest &daemon, int freeDescriptors, int nonReaders)
{
    const QString socket = daemon.socketPath();
    const qint64 pid = daemon.process().pid();
    Run out;
    // Asked before the limit drops and before the non-readers connect, so the size is that of a
    // reply under normal conditions.
    out.replyBytes = UnixSocketClient::exchange(socket, taskListRequest, std::chrono::seconds(60)).reply.size();
    rlimit saved{};
    ::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &saved);
    // Copying the saved value keeps the hard limit; only the soft one is lowered, so it can be
    // raised back without extra privilege.
    rlimit lowered = saved;
    out.limit = DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), freeDescriptors);
    lowered.rlim_cur = rlim_t(out.limit);
    ::prlimit(pid_t(pid), RLIMIT_NOFILE, &lowered, nullptr);
    {
        // The scope decides when these clients leave: the first CPU sample is taken inside it, the
        // second after its end. They are constructed before the timer starts, so their
        // construction is not part of the probe's time.
        HostileClients hostile({.socketPath = socket, .request = taskListRequest, .nonReaders = nonReaders, .slowReaders = 0});
        QElapsedTimer t;
        t.start();
        const UnixSocketResult probe =
            UnixSocketClient::exchange(socket, "{\"module\":\"gtd\",\"cmd\":\"metrics\"}\n", std::chrono::seconds(60));
        // If this fails, probeMs stays -1 and answered stays false, which report() prints as no
        // answer.
        if (probe.ok) {
            out.probeMs = double(t.nsecsElapsed()) / 1e6;
            out.answered = probe.reply.contains("\"success\":true");
        }
        out.busyCpuMs = daemonCpuOverASecond(daemon);
    }
    out.idleCpuMs = daemonCpuOverASecond(daemon);
    ::prlimit(pid_t(pid), RLIMIT_NOFILE, &saved, nullptr);
    return out;
}

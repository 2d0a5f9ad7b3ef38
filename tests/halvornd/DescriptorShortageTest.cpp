// Both daemons when clients take every descriptor they may have: they raise
// their own soft limit at start, keep answering other clients (the oldest
// idle connection makes room), leave their workers the descriptors a request
// needs, survive hundreds of clients that send a request and never read its
// reply, never answer a calendar read without some of its files, and do not
// turn a core in a loop meanwhile.
#include "ServingDaemon.h"

#include "platform/UnixSocketAddress.h"
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/DescriptorSlots.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Processor time (user and system) the process has used, in clock ticks.
long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses: state is the
    // first, utime the 12th and stime the 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLong() + fields.value(12).toLong();
}

// Clients that connect and never send anything.
class IdleClients
{
public:
    IdleClients(const QString &socketPath, int count)
    {
        sockaddr_un addr{};
        if (!UnixSocketAddress::fill(socketPath, addr, nullptr))
            return;
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
                ::close(fd);
                break;
            }
            m_fds.push_back(fd);
        }
    }
    ~IdleClients()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    int count() const { return int(m_fds.size()); }

private:
    std::vector<int> m_fds;
};

// Clients that connect, send a request and never read the reply.
class SilentReaders
{
public:
    SilentReaders(const QString &socketPath, const QByteArray &request, int count)
    {
        sockaddr_un addr{};
        if (!UnixSocketAddress::fill(socketPath, addr, nullptr))
            return;
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                break;
            // A full backlog refuses with EAGAIN: such a client is simply not there.
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0
                || ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
                ::close(fd);
                continue;
            }
            m_fds.push_back(fd);
        }
    }
    ~SilentReaders()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    int count() const { return int(m_fds.size()); }

private:
    std::vector<int> m_fds;
};

// Processor time a process uses over a stretch of wall time.
class CpuWindow
{
public:
    explicit CpuWindow(qint64 pid)
        : m_pid(pid)
        , m_ticks(cpuTicks(pid))
    {
        m_wall.start();
    }
    double wallSeconds() const { return double(m_wall.elapsed()) / 1000.0; }
    double cpuSeconds() const { return double(cpuTicks(m_pid) - m_ticks) / double(::sysconf(_SC_CLK_TCK)); }
    // At least this long: a loop that spins for a few tenths of a second
    // shows in a second's measure, where it hid in a tenth's.
    static constexpr qint64 minimumMs = 1500;
    bool longEnough() const { return m_wall.elapsed() >= minimumMs; }
    // A spinning loop burns about as much processor time as the wall clock
    // passes (a fair share of a core on a busy machine); a waiting one next
    // to nothing.
    bool spun() const { return cpuSeconds() >= 0.25 * wallSeconds() + 0.1; }

private:
    qint64 m_pid;
    long m_ticks;
    QElapsedTimer m_wall;
};

// Asks `request` ten times a second until the window is long enough; how
// many were not answered. The pause between requests keeps their own work
// (a few milliseconds each) out of what the window measures.
int pacedProbes(const CpuWindow &window, const QString &socketPath, const QByteArray &request, int *asked)
{
    int unanswered = 0;
    *asked = 0;
    while (!window.longEnough()) {
        unanswered += !succeeded(UnixSocketClient::exchange(socketPath, request + '\n', kShortageBound));
        ++*asked;
        std::this_thread::sleep_for(100ms);
    }
    return unanswered;
}
} // namespace

TEST(DescriptorShortage, BothDaemonsAnswerBesideMoreIdleClientsThanTheyHaveDescriptors)
{
    for (const ServingDaemon &d : servingDaemons()) {
        SCOPED_TRACE(d.name);
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        // Started as a desktop may start it: a soft limit of 128 under a higher hard one.
        const auto daemon = launch(home, d, QStringLiteral("ulimit -Sn 128"));
        ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
        const qint64 pid = daemon->process().pid();
        const auto [soft, hard] = openFileLimits(pid);
        EXPECT_GT(hard, 128);
        EXPECT_EQ(soft, hard) << "the soft limit was not raised";

        // Now a limit of 128 again, and five times as many idle clients.
        ASSERT_TRUE(setLimit(pid, 128));
        IdleClients idle(daemon->socketPath(), 600);
        EXPECT_EQ(idle.count(), 600);
        int answered = 0;
        qint64 longest = 0;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer took;
            took.start();
            answered += succeeded(UnixSocketClient::exchange(daemon->socketPath(), d.request + '\n', kShortageBound));
            longest = std::max(longest, took.elapsed());
        }
        const CpuWindow window(pid);
        int asked = 0;
        const int unanswered = pacedProbes(window, daemon->socketPath(), d.request, &asked);
        std::cout << d.name << ": " << answered << " of 10 requests answered beside 600 idle clients at a limit of 128, "
                  << "longest " << longest << " ms; " << window.cpuSeconds() << " s of processor time in "
                  << window.wallSeconds() << " s\n";
        EXPECT_EQ(unanswered, 0) << "of " << asked;
        EXPECT_EQ(answered, 10);
        EXPECT_FALSE(window.spun());
        EXPECT_TRUE(daemon->process().isRunning());
        EXPECT_EQ(daemon->stop(), 0);
    }
}

// The connection cap counts what the process holds besides its connections
// and leaves the rest for the work: the bridge, its limit lowered to what it
// holds and a hundred more, beside 600 idle clients, keeps open only as many
// of them as leave each of its 12 workers the 6 descriptors a request may
// hold (a folder listed, a file read or written), and reads a whole calendar
// beside them. A cap that left the process's own descriptors out of its
// count kept as many more idle connections open as the process holds.
TEST(DescriptorShortage, TheConnectionCapLeavesTheWorkersTheirDescriptorsBesideIdleClients)
{
    constexpr int calendarFiles = 200;
    constexpr long workers = 12;
    constexpr long perRequest = 6;
    const ServingDaemon d = servingDaemons().at(1);
    TempHome home;
    writeCalendar(home, QStringLiteral("personal"), calendarFiles);
    const auto daemon = launchSettled(home, d);
    ASSERT_TRUE(daemon);
    const qint64 pid = daemon->process().pid();
    const long hard = openFileLimits(pid).second;
    const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
    const long limit = DescriptorSlots::limitLeaving(fdFolder, 100);
    ASSERT_TRUE(setLimit(pid, limit));
    IdleClients idle(daemon->socketPath(), 600);
    EXPECT_EQ(idle.count(), 600);
    // A probe behind them: once it is answered, the idle clients before it
    // in the backlog have been taken (or dropped for newer ones).
    EXPECT_TRUE(succeeded(UnixSocketResult{true, askToTheEnd(daemon->socketPath(), d.request + '\n')}));
    const long open = long(QDir(fdFolder).entryList(QDir::Files | QDir::System).size());
    const QJsonObject read = QJsonDocument::fromJson(askToTheEnd(daemon->socketPath(), calendarRead + '\n')).object();
    ASSERT_TRUE(setLimit(pid, hard));
    std::cout << "halvorn-bridge at a limit of " << limit << " beside 600 idle clients: " << open
              << " descriptors open, " << limit - open << " free; calendar read "
              << (read.value(QStringLiteral("success")).toBool() ? "whole" : read.value(QStringLiteral("error")).toString().toStdString())
              << "\n";
    EXPECT_GE(limit - open, workers * perRequest) << "the idle connections took what the workers need";
    EXPECT_TRUE(read.value(QStringLiteral("success")).toBool());
    EXPECT_EQ(read.value(QStringLiteral("data")).toObject().value(QStringLiteral("count")).toInt(), calendarFiles);
    EXPECT_EQ(daemon->stop(), 0);
}

// Hundreds of clients that send a request and never read the reply, at a
// limit of 64: the replies they leave, the work their requests start and the
// threads that do it must fit beside the connections. Neither daemon may
// abort (a thread made without a descriptor for its wake-up ends the
// process), spin, or answer a calendar read without files it could not open.
TEST(DescriptorShortage, NeitherDaemonAbortsNorSpinsBesideClientsThatNeverRead)
{
    constexpr int calendarFiles = 200;
    for (const ServingDaemon &d : servingDaemons()) {
        SCOPED_TRACE(d.name);
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        writeCalendar(home, QStringLiteral("personal"), calendarFiles);
        const auto daemon = launch(home, d, QStringLiteral("ulimit -n 64"));
        ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
        const qint64 pid = daemon->process().pid();

        SilentReaders silent(daemon->socketPath(), d.busyRequest + '\n', 300);
        std::cout << d.name << ": " << silent.count() << " clients sent a request and read nothing\n";
        int answered = 0;
        qint64 longest = 0;
        int whole = 0;
        for (int i = 0; i < 10 && daemon->process().isRunning(); ++i) {
            QElapsedTimer took;
            took.start();
            answered += succeeded(UnixSocketClient::exchange(daemon->socketPath(), d.request + '\n', kShortageBound));
            longest = std::max(longest, took.elapsed());
            // A calendar read beside them: all of it, or an error; never a
            // success without some of the files.
            const UnixSocketResult read = UnixSocketClient::exchange(daemon->socketPath(), calendarRead + '\n', kShortageBound);
            const QJsonObject reply = QJsonDocument::fromJson(read.reply).object();
            if (d.busyRequest == calendarRead && reply.value(QStringLiteral("success")).toBool()) {
                EXPECT_EQ(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("count")).toInt(), calendarFiles);
                ++whole;
            }
        }
        // The work the silent clients started is done by now (their requests
        // came first); what is left is waiting.
        const CpuWindow window(pid);
        int asked = 0;
        const int unanswered = pacedProbes(window, daemon->socketPath(), d.request, &asked);
        std::cout << d.name << ": probes answered " << answered << " of 10 beside them at a limit of 64, longest " << longest
                  << " ms; " << whole << " whole calendar reads; afterwards " << window.cpuSeconds()
                  << " s of processor time in " << window.wallSeconds() << " s\n";
        ASSERT_TRUE(daemon->process().isRunning()) << daemon->log().right(1500).toStdString();
        EXPECT_EQ(answered, 10);
        EXPECT_EQ(unanswered, 0) << "of " << asked;
        EXPECT_FALSE(window.spun());
        EXPECT_EQ(daemon->stop(), 0);
    }
}

// Both daemons when idle clients take every descriptor they may have: they
// raise their own soft limit at start, keep answering other clients (the
// oldest idle connection makes room) and do not turn a core in a loop of
// failing accepts.
#include "platform/UnixSocketAddress.h"
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A request answered in milliseconds when nothing holds the daemon up; the
// bound only catches one that is never answered.
constexpr auto kShortageBound = 20s;

// The soft and hard descriptor limits of a running process.
std::pair<long, long> openFileLimits(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {-1, -1};
    for (const QByteArray &line : limits.readAll().split('\n'))
        if (line.startsWith("Max open files")) {
            const QList<QByteArray> words = line.mid(int(strlen("Max open files"))).simplified().split(' ');
            return {words.value(0).toLong(), words.value(1).toLong()};
        }
    return {-1, -1};
}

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

struct ServingDaemon
{
    const char *name;
    QString program;
    QString socketName;
    QStringList args;
    QByteArray request;
};

} // namespace

TEST(DescriptorShortage, BothDaemonsAnswerBesideMoreIdleClientsThanTheyHaveDescriptors)
{
    const QString dir = DaemonUnderTest::resourcesDir();
    for (const ServingDaemon &d : {ServingDaemon{"halvornd", dir + QStringLiteral("/halvornd"), QStringLiteral("halvorn.sock"),
                                   {QStringLiteral("--no-watch")}, R"({"module":"gtd","cmd":"metrics"})"},
                            ServingDaemon{"halvorn-bridge", dir + QStringLiteral("/halvorn-bridge"),
                                   QStringLiteral("halvorn-bridge.sock"), {QStringLiteral("daemon")},
                                   R"({"module":"bridge","cmd":"ping"})"}}) {
        SCOPED_TRACE(d.name);
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        // Started as a desktop may start it: a soft limit of 128 under a higher hard one.
        QStringList args{QStringLiteral("-c"), QStringLiteral("ulimit -Sn 128 && exec \"$0\" \"$@\""), d.program};
        args += d.args;
        const auto daemon = DaemonUnderTest::launch(home, QStringLiteral("/bin/sh"), args,
                                                    home.cacheDir() + QLatin1Char('/') + d.socketName,
                                                    QStringLiteral("%1.log").arg(QLatin1String(d.name)), kShortageBound);
        ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
        const qint64 pid = daemon->process().pid();
        const auto [soft, hard] = openFileLimits(pid);
        EXPECT_GT(hard, 128);
        EXPECT_EQ(soft, hard) << "the soft limit was not raised";

        // Now a hard limit of 128 too, and five times as many idle clients.
        const rlimit tight{128, 128};
        ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &tight, nullptr), 0);
        const long ticksBefore = cpuTicks(pid);
        QElapsedTimer wall;
        wall.start();
        IdleClients idle(daemon->socketPath(), 600);
        EXPECT_EQ(idle.count(), 600);
        int answered = 0;
        qint64 longest = 0;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer took;
            took.start();
            const UnixSocketResult r = UnixSocketClient::exchange(daemon->socketPath(), d.request + '\n', kShortageBound);
            longest = std::max(longest, took.elapsed());
            answered += r.ok && QJsonDocument::fromJson(r.reply).object().value(QStringLiteral("success")).toBool();
        }
        // The loop of a spinning acceptor burns as much processor time as
        // the wall clock passes; a waiting one next to nothing.
        const double cpuSeconds = double(cpuTicks(pid) - ticksBefore) / double(::sysconf(_SC_CLK_TCK));
        const double wallSeconds = double(wall.elapsed()) / 1000.0;
        std::cout << d.name << ": " << answered << " of 10 requests answered beside 600 idle clients at a limit of 128, "
                  << "longest " << longest << " ms; " << cpuSeconds << " s of processor time in " << wallSeconds
                  << " s\n";
        EXPECT_EQ(answered, 10);
        EXPECT_LT(cpuSeconds, 0.5 * wallSeconds + 0.2);
        EXPECT_TRUE(daemon->process().isRunning());
        EXPECT_EQ(daemon->stop(), 0);
    }
}

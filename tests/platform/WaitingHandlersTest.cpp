// Handlers that wait for something other than their client (halvornd's
// requests waiting for the first scan) let go of their worker, so that other
// requests are served meanwhile. The threads that stand in for them are made
// when the server starts: a thread made later, when the clients hold every
// descriptor, would find none for its wake-up and end the process. The test
// holds a server (platform_test_server gate: two workers, room for four
// waiting handlers) to no free descriptor while requests wait, hands it one
// more waiting request and a probe on connections it already accepted, and
// counts its threads.
#include "platform/UnixSocketAddress.h"
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/DescriptorSlots.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace waiting_handlers_test {

namespace {
const QString kServer = QStringLiteral(PLATFORM_TEST_SERVER);

int entries(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// A connection that has sent part of its request: the server has accepted
// it and waits for the rest.
int connectWithPart(const QString &socketPath, const QByteArray &part)
{
    sockaddr_un addr{};
    if (!UnixSocketAddress::fill(socketPath, addr, nullptr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const timeval bound{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0
        || ::send(fd, part.constData(), size_t(part.size()), MSG_NOSIGNAL) != part.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends the rest of the request and reads the reply to the end.
QByteArray finish(int fd, const QByteArray &rest)
{
    QByteArray reply;
    if (::send(fd, rest.constData(), size_t(rest.size()), MSG_NOSIGNAL) == rest.size()) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, got);
    }
    ::close(fd);
    return reply;
}

bool setSoftLimit(qint64 pid, long limit)
{
    rlimit value{};
    if (::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &value) != 0)
        return false;
    value.rlim_cur = rlim_t(limit);
    return ::prlimit(pid_t(pid), RLIMIT_NOFILE, &value, nullptr) == 0;
}

bool succeeded(const QByteArray &reply)
{
    return QJsonDocument::fromJson(reply).object().value(QStringLiteral("success")).toBool();
}
} // namespace

TEST(WaitingHandlers, NoThreadIsMadeForThemAndTheServerLivesAtItsLimit)
{
    TempHome home;
    const QString socket = home.cacheDir() + QStringLiteral("/gate.sock");
    auto server = DaemonUnderTest::launch(home, kServer, {QStringLiteral("gate"), socket}, socket, QStringLiteral("gate.log"));
    ASSERT_TRUE(server->isReady()) << server->error().toStdString();
    const qint64 pid = server->process().pid();
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // Once a request is answered the start is over (the socket listens
    // before the threads are made).
    ASSERT_TRUE(succeeded(UnixSocketClient::exchange(socket, R"({"cmd":"hello"})" "\n", 20s).reply));
    const int threadsAtStart = entries(tasks);

    // As many waiting requests as there is room for, more than the workers.
    std::atomic<int> answered{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            answered += succeeded(UnixSocketClient::exchange(socket, R"({"cmd":"wait"})" "\n", 60s).reply);
        });
    QElapsedTimer waited;
    waited.start();
    QByteArray waiting;
    while ((waiting = UnixSocketClient::exchange(socket, R"({"cmd":"waiting"})" "\n", 20s).reply.trimmed()) != "4"
           && waited.elapsed() < 30000)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(waiting, "4");

    // One more waiting request and a probe, accepted but not yet whole.
    const int before = entries(fds);
    const int fifth = connectWithPart(socket, R"({"cmd":"wait")");
    const int probe = connectWithPart(socket, R"({"cmd":"probe")");
    ASSERT_GE(fifth, 0);
    ASSERT_GE(probe, 0);
    waited.restart();
    while (entries(fds) < before + 2 && waited.elapsed() < 20000)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(entries(fds), before + 2) << "the server did not accept both";

    // Not one descriptor free: the two requests are made whole.
    rlimit saved{};
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &saved), 0);
    ASSERT_TRUE(setSoftLimit(pid, DescriptorSlots::limitLeaving(fds, 0)));
    // The fifth waits first, on the thread the probe would otherwise take.
    std::thread fifthWaits([&] { answered += succeeded(finish(fifth, "}\n")); });
    waited.restart();
    while (!server->log().contains("waiting 5") && server->process().isRunning() && waited.elapsed() < 20000)
        std::this_thread::sleep_for(10ms);
    const QByteArray probed = finish(probe, "}\n");
    const bool running = server->process().isRunning();
    ASSERT_TRUE(setSoftLimit(pid, long(saved.rlim_cur)) || !running);
    EXPECT_TRUE(succeeded(probed)) << "the probe beside five waiting requests was not answered";
    ASSERT_TRUE(running) << server->log().right(1500).toStdString();

    const int threadsWhileWaiting = entries(tasks);
    EXPECT_TRUE(succeeded(UnixSocketClient::exchange(socket, R"({"cmd":"open"})" "\n", 20s).reply));
    for (std::thread &t : waiters)
        t.join();
    fifthWaits.join();
    EXPECT_EQ(answered.load(), 5);
    EXPECT_EQ(threadsWhileWaiting, threadsAtStart) << "threads were made for the waiting requests";
    EXPECT_EQ(server->stop(), 0);
}

} // namespace waiting_handlers_test

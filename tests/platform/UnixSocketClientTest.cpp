#include "RawPeer.h"
#include "platform/UnixSocketClient.h"
#include "support/TempHome.h"
#include "support/ThreadSyscall.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/un.h>
#include <vector>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Failure = UnixSocketResult::Failure;

namespace {
class UnixSocketClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the default action a stray SIGPIPE would end the test binary.
        std::signal(SIGPIPE, SIG_DFL);
        socketPath = home.filePath(QStringLiteral("s.sock"));
    }

    TempHome home;
    QString socketPath;
};

QByteArray pattern(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    char *bytes = out.data();
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return out;
}
} // namespace

TEST_F(UnixSocketClientTest, JoinsLargeReplyArrivingInManyChunksAndSendsWholeRequest)
{
    const QByteArray request = pattern(1024 * 1024) + '\n';   // beyond the socket buffer: partial writes
    const QByteArray reply = pattern(300 * 1024);
    QByteArray received;
    RawPeer peer(socketPath, [&](int fd) {
        received = RawPeer::readToEnd(fd);   // ends only once the client shut down its side
        for (qsizetype at = 0; at < reply.size(); at += 3000) {
            RawPeer::writeAll(fd, reply.mid(at, 3000));
            if (at % 60000 == 0)
                std::this_thread::sleep_for(2ms);
        }
    });
    ASSERT_TRUE(peer.listening());

    const UnixSocketResult r = UnixSocketClient::exchange(socketPath, request, 10s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.reply.size(), reply.size());
    EXPECT_EQ(r.reply, reply);
    EXPECT_EQ(received, request);
}

TEST_F(UnixSocketClientTest, RepliesOfEverySizeArriveWholeAndInOrder)
{
    // One byte, exactly the first buffer, one byte past it, and replies of
    // several and of tens of megabytes (past the size where the buffer's
    // growth slows down) written in uneven pieces: the buffer grows while
    // bytes are read straight into it.
    const std::vector<qsizetype> sizes{1, 64 * 1024, 64 * 1024 + 1, 9 * 1024 * 1024 + 7, 40 * 1024 * 1024 + 3};
    std::vector<QByteArray> replies;
    for (const qsizetype size : sizes)
        replies.push_back(pattern(size));
    std::atomic<size_t> served{0};
    RawPeer peer(socketPath, [&](int fd) {
        RawPeer::readToEnd(fd);
        const QByteArray &reply = replies.at(served++);
        for (qsizetype at = 0, step = 1000; at < reply.size(); at += step, step = step * 3 % 700001 + 1)
            RawPeer::writeAll(fd, QByteArray::fromRawData(reply.constData() + at, std::min(step, reply.size() - at)));
    }, int(sizes.size()));
    ASSERT_TRUE(peer.listening());
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        // The time-out bounds the whole exchange, and what is checked here
        // is the bytes, not how fast they come: the sanitized build on a
        // machine whose every core is busy moves tens of megabytes in tens
        // of seconds. The test's own time-out ends a peer that hangs.
        const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "{}\n", 10min);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.reply.size(), sizes[i]);
        EXPECT_TRUE(r.reply == replies[i]);
    }
}

TEST_F(UnixSocketClientTest, PeerThatClosesEarlyGivesFailureWithoutSignal)
{
    struct Case
    {
        const char *name;
        qsizetype requestSize;
        bool readsRequest;
    };
    const Case cases[] = {
        {"closes before reading a large request", 4 * 1024 * 1024, false},
        {"closes before reading a small request", 16, false},
        {"reads the request and closes without a reply", 1000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(QFile::encodeName(socketPath).constData());
        RawPeer peer(socketPath, [&](int fd) {
            if (c.readsRequest)
                RawPeer::readToEnd(fd);
        });
        ASSERT_TRUE(peer.listening());
        const UnixSocketResult r = UnixSocketClient::exchange(socketPath, pattern(c.requestSize), 5s);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_NE(r.failure, Failure::Timeout);
    }
}

TEST_F(UnixSocketClientTest, GivesUpOnPeerThatNeverAnswers)
{
    std::atomic_bool release = false;
    RawPeer peer(socketPath, [&](int) {
        while (!release)
            std::this_thread::sleep_for(5ms);
    });
    ASSERT_TRUE(peer.listening());

    QElapsedTimer timer;
    timer.start();
    const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "{}\n", 300ms);
    const qint64 elapsed = timer.elapsed();
    release = true;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, Failure::Timeout);
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 2000);
}

TEST_F(UnixSocketClientTest, PeerThatAnswersAndClosesBeforeReadingAllStillGivesTheReply)
{
    // A server that refuses an oversize request answers and closes without
    // reading the rest; the client must hand back that answer.
    RawPeer peer(socketPath, [&](int fd) {
        char buffer[1024];
        (void)::read(fd, buffer, sizeof buffer);
        RawPeer::writeAll(fd, "too large\n");
        ::shutdown(fd, SHUT_WR);
        std::this_thread::sleep_for(50ms);
    });
    ASSERT_TRUE(peer.listening());
    const UnixSocketResult r = UnixSocketClient::exchange(socketPath, pattern(8 * 1024 * 1024), 5s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.reply, "too large\n");
}

TEST_F(UnixSocketClientTest, ConnectAndPathFailures)
{
    const UnixSocketResult missing = UnixSocketClient::exchange(home.filePath(QStringLiteral("none.sock")), "x", 1s);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.failure, Failure::Connect);
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("Failed to connect to socket: ")));

    // One byte beyond the address field: refused, not cut to a shorter path
    // (which here would be an existing, listening socket).
    const qsizetype max = UnixSocketClient::maxPathLength();
    QString longPath = home.path() + QLatin1Char('/');
    longPath += QString(max - longPath.size(), QLatin1Char('p'));
    ASSERT_EQ(longPath.size(), max);
    RawPeer peer(longPath, [](int fd) { RawPeer::readToEnd(fd); RawPeer::writeAll(fd, "hi"); });
    ASSERT_TRUE(peer.listening());
    const UnixSocketResult tooLong = UnixSocketClient::exchange(longPath + QLatin1Char('x'), "x", 1s);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.failure, Failure::Path);

    const UnixSocketResult longest = UnixSocketClient::exchange(longPath, "x", 2s);
    EXPECT_TRUE(longest.ok) << longest.error.toStdString();
    EXPECT_EQ(longest.reply, "hi");
}

TEST_F(UnixSocketClientTest, RetriesConnectWhileListenerBacklogIsFull)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    std::memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(fd);
            break;
        }
        fillers.push_back(fd);
    }
    ASSERT_LT(fillers.size(), 64u);   // the backlog is full now

    const UnixSocketResult busy = UnixSocketClient::exchange(socketPath, "x\n", 100ms, 1s);
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(busy.failure, Failure::Timeout);

    // The server catches up once the client waits to try again (in its
    // pause between connects): the waiting client gets through.
    const pid_t client = pid_t(::gettid());
    std::thread server([&] {
#ifdef SYS_poll
        (void)ThreadSyscall::waitUntilBlockedIn(client, {SYS_poll, SYS_ppoll});
#else
        (void)ThreadSyscall::waitUntilBlockedIn(client, {SYS_ppoll});
#endif
        for (size_t i = 0; i < fillers.size(); ++i)
            ::close(::accept(listener, nullptr, nullptr));
        // A client that gave up never comes: the wait for it is bounded.
        pollfd coming{listener, POLLIN, 0};
        if (::poll(&coming, 1, 20000) != 1)
            return;
        const int fd = ::accept(listener, nullptr, nullptr);
        RawPeer::readToEnd(fd);
        RawPeer::writeAll(fd, "ok\n");
        ::close(fd);
    });
    const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "x\n", 5s);
    server.join();
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.reply, "ok\n");
}

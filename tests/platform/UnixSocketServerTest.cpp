#include "platform/UnixSocketClient.h"
#include "platform/UnixSocketServer.h"
#include "support/SentBytes.h"
#include "support/TempHome.h"
#include "support/ThreadSyscall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using StartFailure = UnixSocketServer::StartFailure;

namespace {
mode_t modeOf(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

// A connected raw client, for requests written piece by piece.
int connectTo(const QString &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray readToEnd(int fd)
{
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    return out;
}

// How many sockets listen at `path` (those whose file was removed or taken
// over by another socket still count), from the kernel's list.
int listenersAt(const QString &path)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray encoded = QFile::encodeName(path);
    int count = 0;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Num RefCount Protocol Flags Type St Inode Path; a listener's flags
        // hold __SO_ACCEPTCON.
        if (fields.size() == 8 && fields.at(7) == encoded && (fields.at(3).toUInt(nullptr, 16) & 0x10000))
            ++count;
    }
    return count;
}

// A socket file that nobody listens on, as a crashed server leaves it.
void makeStaleSocket(const QString &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
}

class UnixSocketServerTest : public ::testing::Test
{
protected:
    void SetUp() override { socketPath = home.filePath(QStringLiteral(".cache/halvorn/test.sock")); }

    // Echoes the request with a prefix and records it.
    UnixSocketServer::Handler echo()
    {
        return [this](const QByteArray &request) {
            std::lock_guard lock(mutex);
            requests.append(request);
            return QByteArray("got:") + request;
        };
    }

    TempHome home;
    QString socketPath;
    std::mutex mutex;
    QList<QByteArray> requests;
};
} // namespace

TEST_F(UnixSocketServerTest, CreatesPrivateFolderAndSocketAndAnswers)
{
    UnixSocketServer server(socketPath, echo());
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_EQ(modeOf(QFileInfo(socketPath).absolutePath()) & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(modeOf(socketPath)));
    EXPECT_EQ(modeOf(socketPath) & 0777, 0600u);
    EXPECT_TRUE(UnixSocketServer::isServing(socketPath));

    const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "{\"a\":1}\n", 5s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.reply, "got:{\"a\":1}\n");

    // A request without a line feed ends with the end of the stream.
    const UnixSocketResult plain = UnixSocketClient::exchange(socketPath, "no newline", 5s);
    EXPECT_EQ(plain.reply, "got:no newline");

    server.stop();
    EXPECT_FALSE(QFileInfo::exists(socketPath));
    EXPECT_FALSE(UnixSocketServer::isServing(socketPath));
}

TEST_F(UnixSocketServerTest, TightensExistingFolderOfOurs)
{
    const QString dir = QFileInfo(socketPath).absolutePath();
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    UnixSocketServer server(socketPath, echo(), {.warn = [](const QString &) {}});
    ASSERT_TRUE(server.start());
    EXPECT_EQ(modeOf(dir) & 07777, 0700u);
}

TEST_F(UnixSocketServerTest, ReplacesStaleSocketButNotALiveOne)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socketPath).absolutePath()));
    makeStaleSocket(socketPath);
    ASSERT_TRUE(S_ISSOCK(modeOf(socketPath)));
    EXPECT_FALSE(UnixSocketServer::isServing(socketPath));

    UnixSocketServer first(socketPath, echo());
    QString error;
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    EXPECT_TRUE(UnixSocketClient::exchange(socketPath, "1\n", 5s).ok);

    UnixSocketServer second(socketPath, echo());
    EXPECT_FALSE(second.start(&error));
    EXPECT_EQ(second.startFailure(), StartFailure::AlreadyServing);
    second.stop();
    // The failed second server must not have taken the first one's socket.
    const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "2\n", 5s);
    EXPECT_EQ(r.reply, "got:2\n");
}

TEST_F(UnixSocketServerTest, LeavesAnythingThatIsNotASocketAlone)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/test.sock"), "precious"));
    UnixSocketServer server(socketPath, echo());
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_EQ(server.startFailure(), StartFailure::NotASocket);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(home.readFile(QStringLiteral(".cache/halvorn/test.sock")), "precious");

    // A symlink, even one to a socket, is not replaced either.
    const QString link = home.filePath(QStringLiteral(".cache/halvorn/link.sock"));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("elsewhere")), link));
    UnixSocketServer viaLink(link, echo());
    EXPECT_FALSE(viaLink.start());
    EXPECT_EQ(viaLink.startFailure(), StartFailure::NotASocket);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(UnixSocketServerTest, OverlongSocketPathFailsCleanly)
{
    const QString longPath = home.filePath(QStringLiteral("d/") + QString(120, QLatin1Char('x')));
    UnixSocketServer server(longPath, echo());
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("d"))));
    server.stop();
}

TEST_F(UnixSocketServerTest, JoinsRequestSentInTwoSegments)
{
    UnixSocketServer server(socketPath, echo());
    ASSERT_TRUE(server.start());
    const int fd = connectTo(socketPath);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "{\"module\":", 10), 10);
    ASSERT_TRUE(SentBytes::waitUntilRead(fd)) << "the server never read the first part";
    ASSERT_EQ(::write(fd, "\"gtd\"}\n", 7), 7);
    // The line feed completes the request: the reply comes without our
    // shutting down the sending side.
    const QByteArray reply = readToEnd(fd);
    ::close(fd);
    EXPECT_EQ(reply, "got:{\"module\":\"gtd\"}\n");
}

TEST_F(UnixSocketServerTest, CustomCompletenessRule)
{
    UnixSocketServer::Options options;
    options.completion = [] {
        return UnixSocketServer::Options::CompletionTest(
            [](const QByteArray &soFar, qsizetype) { return soFar.endsWith("END"); });
    };
    UnixSocketServer server(socketPath, echo(), options);
    ASSERT_TRUE(server.start());
    const int fd = connectTo(socketPath);
    ASSERT_EQ(::write(fd, "a\nb\nEND", 7), 7);
    EXPECT_EQ(readToEnd(fd), "got:a\nb\nEND");
    ::close(fd);
}

TEST_F(UnixSocketServerTest, OversizeRequestIsRefusedWithoutCallingTheHandler)
{
    UnixSocketServer::Options options;
    options.maxRequestBytes = 1000;
    options.oversizeReply = [] { return QByteArray("too_large\n"); };
    UnixSocketServer server(socketPath, echo(), options);
    ASSERT_TRUE(server.start());

    const UnixSocketResult big = UnixSocketClient::exchange(socketPath, QByteArray(200000, 'x') + '\n', 5s);
    ASSERT_TRUE(big.ok) << big.error.toStdString();
    EXPECT_EQ(big.reply, "too_large\n");

    const UnixSocketResult exact = UnixSocketClient::exchange(socketPath, QByteArray(999, 'y') + '\n', 5s);
    EXPECT_EQ(exact.reply, "got:" + QByteArray(999, 'y') + '\n');
    std::lock_guard lock(mutex);
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(UnixSocketServerTest, PeerThatStallsGetsTimeoutReply)
{
    UnixSocketServer::Options options;
    options.readTimeout = 200ms;
    options.timeoutReply = [] { return QByteArray("timeout\n"); };
    UnixSocketServer server(socketPath, echo(), options);
    ASSERT_TRUE(server.start());
    const int fd = connectTo(socketPath);
    ASSERT_EQ(::write(fd, "{\"par", 5), 5);
    EXPECT_EQ(readToEnd(fd), "timeout\n");
    ::close(fd);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(requests.isEmpty());
}

// The handler runs on until stop() has closed the listening socket and waits
// (in a futex) for it, or has returned without waiting: stop() must find it
// done when it returns.
TEST_F(UnixSocketServerTest, StopWaitsForRunningHandlerAndKeepsAForeignSocket)
{
    std::atomic_bool inHandler = false;
    std::atomic_bool handlerDone = false;
    std::atomic<pid_t> stopping = 0;
    std::atomic_bool stopReturned = false;
    bool heldUntilStopWaited = false;
    UnixSocketServer server(socketPath, [&](const QByteArray &) {
        inHandler = true;
        const auto until = std::chrono::steady_clock::now() + 20s;
        const auto stopWaits = [&] {
            return stopping != 0 && listenersAt(socketPath) == 1 && (ThreadSyscall::blockedIn(stopping) == SYS_futex || stopReturned);
        };
        while (!stopWaits() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        heldUntilStopWaited = stopWaits();
        handlerDone = true;
        return QByteArray("done\n");
    });
    ASSERT_TRUE(server.start());
    UnixSocketResult result;
    std::thread client([&] { result = UnixSocketClient::exchange(socketPath, "go\n", 30s); });
    while (!inHandler)
        std::this_thread::sleep_for(5ms);

    // Meanwhile another server took the path over (ours was removed).
    ::unlink(QFile::encodeName(socketPath).constData());
    UnixSocketServer successor(socketPath, [](const QByteArray &) { return QByteArray("new\n"); });
    ASSERT_TRUE(successor.start());
    ASSERT_EQ(listenersAt(socketPath), 2);

    stopping = pid_t(::gettid());
    server.stop();
    EXPECT_TRUE(handlerDone);
    stopReturned = true;
    client.join();
    EXPECT_TRUE(heldUntilStopWaited);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.reply, "done\n");
    EXPECT_EQ(UnixSocketClient::exchange(socketPath, "x\n", 5s).reply, "new\n");
}

// A stop waits for the handlers that run, and for no idle thread: ending
// each of the workers and the threads kept for waiting handlers one after
// the other (a wake-up, an exit and a join each) took a daemon's stop past
// its bound on a machine with every core busy. They end with the server.
TEST_F(UnixSocketServerTest, StopWakesNoIdleWorkerAndTheServerEndsThemAll)
{
    const auto threadsNow = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    UnixSocketServer::Options options;
    options.workerThreads = 8;
    options.waitingHandlers = 64;
    qsizetype serving = 0;
    qsizetype made = 0;
    {
        UnixSocketServer server(socketPath, echo(), options);
        ASSERT_TRUE(server.start());
        EXPECT_EQ(UnixSocketClient::exchange(socketPath, "ping\n", 30s).reply, "got:ping\n");
        serving = threadsNow();
        made = 8 + server.waitingRoom();
        ASSERT_GE(serving, made);
        server.stop();
        EXPECT_FALSE(QFile::exists(socketPath));
        // Only the acceptor was joined (some to spare for idle threads of
        // other pools in the test process, which end after a while).
        EXPECT_LT(serving - threadsNow(), 12) << "threads ended by stop(): " << serving - threadsNow();
    }
    // Each joined thread's last steps may still run for a moment.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (threadsNow() > serving - made && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_LE(threadsNow(), serving - made);
}

// A stop that comes while the workers are made (after `asked` looks, one
// before each thread) leaves start() with the threads made by then and no
// acceptor: making one more thread only for the stop to end it is what a
// busy machine makes slow just then. The stop then ends the server.
TEST_F(UnixSocketServerTest, AStopWhileTheWorkersAreMadeMakesNoFurtherThread)
{
    const auto threads = [] {
        const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return QSet<QString>(ids.begin(), ids.end());
    };
    for (const int asked : {0, 3}) {
        SCOPED_TRACE(asked);
        UnixSocketServer::Options options;
        options.workerThreads = 8;
        options.waitingHandlers = 64;
        std::atomic<int> looks{0};
        options.stopping = [&looks, asked] { return looks.fetch_add(1) >= asked; };
        UnixSocketServer server(socketPath, echo(), options);
        const QSet<QString> before = threads();
        ASSERT_TRUE(server.start());
        // Threads of the test process only end meanwhile: each new one is the server's.
        EXPECT_EQ((threads() - before).size(), asked);
        server.stop();
        EXPECT_FALSE(QFile::exists(socketPath));
    }
}

TEST_F(UnixSocketServerTest, ServesConnectionsConcurrently)
{
    UnixSocketServer::Options options;
    options.workerThreads = 4;
    // Each handler waits (up to a generous limit) until all four requests are
    // being handled at once: a server that served them one at a time would
    // never get there.
    std::mutex lock;
    std::condition_variable changed;
    int inside = 0;
    int peak = 0;
    UnixSocketServer server(socketPath, [&](const QByteArray &request) {
        std::unique_lock guard(lock);
        peak = std::max(peak, ++inside);
        changed.notify_all();
        changed.wait_for(guard, 10s, [&] { return peak == 4; });
        --inside;
        return request;
    }, options);
    ASSERT_TRUE(server.start());
    std::vector<std::thread> clients;
    std::atomic_int good = 0;
    for (int i = 0; i < 4; ++i) {
        clients.emplace_back([&, i] {
            const QByteArray request = QByteArray::number(i) + '\n';
            if (UnixSocketClient::exchange(socketPath, request, 30s).reply == request)
                ++good;
        });
    }
    for (std::thread &t : clients)
        t.join();
    EXPECT_EQ(good, 4);
    EXPECT_EQ(peak, 4);
}

// Connections that send nothing must not keep anybody else waiting: with two
// workers and sixteen silent clients, a request is answered at once.
TEST_F(UnixSocketServerTest, SilentConnectionsHoldNoWorker)
{
    UnixSocketServer::Options options;
    options.workerThreads = 2;
    options.readTimeout = 20s;
    options.requestTimeout = 30s;
    UnixSocketServer server(socketPath, echo(), options);
    ASSERT_TRUE(server.start());
    std::vector<int> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(connectTo(socketPath));
        ASSERT_GE(silent.back(), 0);
    }
    // One more that sends half a request and then waits.
    const int half = connectTo(socketPath);
    ASSERT_EQ(::write(half, "{\"par", 5), 5);

    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) {
        const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "ping\n", 15s);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.reply, "got:ping\n");
    }
    // Far below the 20 s a silent client may take to send its request.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

    // The half request still completes when the rest arrives.
    ASSERT_EQ(::write(half, "ams\"}\n", 6), 6);
    EXPECT_EQ(readToEnd(half), "got:{\"params\"}\n");
    ::close(half);
    for (int fd : silent)
        ::close(fd);
}

// A reader that takes a large reply slowly but steadily gets all of it, even
// when that takes far longer than the time allowed for one stall.
TEST_F(UnixSocketServerTest, SlowReaderGetsTheWholeReply)
{
    UnixSocketServer::Options options;
    options.readTimeout = 2s;
    const QByteArray big(8 * 1024 * 1024, 'x');
    UnixSocketServer server(socketPath, [&](const QByteArray &) { return big; }, options);
    ASSERT_TRUE(server.start());
    const int fd = connectTo(socketPath);
    ASSERT_EQ(::write(fd, "go\n", 3), 3);
    QByteArray got;
    char buffer[65536];
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
        std::this_thread::sleep_for(50ms);
    }
    ::close(fd);
    EXPECT_GT(std::chrono::steady_clock::now() - started, 4s); // longer than one stall allows
    EXPECT_EQ(got.size(), big.size());
}

// A reader that takes a little at a time is not cut off: the socket becomes
// writable again only when most of its buffer has drained (here about 200 KB,
// some four seconds of this reader's pace), far longer than the time allowed
// for a stall, yet what the reader takes leaves the queue every few reads
// (a piece of at most about 40 KB, under a second at its pace). A machine
// so crowded that the reader itself stopped for longer than a stall may cut
// it off rightly: such a run is tried again.
TEST_F(UnixSocketServerTest, ReaderTakingLittleAtATimeIsNotCutOff)
{
    UnixSocketServer::Options options;
    options.readTimeout = 2s;
    const QByteArray big(480 * 1024, 'y'); // sent through the socket's usual buffer
    UnixSocketServer server(socketPath, [&](const QByteArray &) { return big; }, options);
    ASSERT_TRUE(server.start());
    QByteArray got;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = connectTo(socketPath);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "go\n", 3), 3);
        got.clear();
        char buffer[8192];
        auto last = std::chrono::steady_clock::now();
        auto longestGap = std::chrono::steady_clock::duration::zero();
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            const auto now = std::chrono::steady_clock::now();
            longestGap = std::max(longestGap, now - last);
            last = now;
            if (n <= 0)
                break;
            got.append(buffer, n);
            std::this_thread::sleep_for(180ms); // about 45 KB/s
        }
        ::close(fd);
        if (got.size() == big.size() || longestGap < options.readTimeout / 2)
            break;
        std::cout << "the reader stopped for " << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count()
                  << " ms at once after " << got.size() << " bytes; tried again\n";
    }
    EXPECT_EQ(got.size(), big.size());
}

// Clients that ask for a large reply and never read it hold no worker: with
// two workers and eight such clients, a timed client beside them is answered
// at once, long before their replies would be given up.
TEST_F(UnixSocketServerTest, ClientsThatDoNotReadHoldNoWorker)
{
    UnixSocketServer::Options options;
    options.workerThreads = 2;
    options.readTimeout = 30s;
    const QByteArray big(4 * 1024 * 1024, 'z');
    UnixSocketServer server(socketPath, [&](const QByteArray &request) {
        return request.startsWith("big") ? big : QByteArray("pong\n");
    }, options);
    ASSERT_TRUE(server.start());
    std::vector<int> stuck;
    for (int i = 0; i < 8; ++i) {
        stuck.push_back(connectTo(socketPath));
        ASSERT_GE(stuck.back(), 0);
        ASSERT_EQ(::write(stuck.back(), "big\n", 4), 4);
    }
    // Each of them has some of its reply waiting unread before the timed client asks.
    for (int fd : stuck) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 20000), 1);
    }
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) {
        const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "ping\n", 20s);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.reply, "pong\n");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s); // the stuck replies wait 30 s
    // The stuck replies are still whole for a reader that comes back.
    EXPECT_EQ(readToEnd(stuck.front()).size(), big.size());
    for (int fd : stuck)
        ::close(fd);
}

// A reply nobody reads is given up once its reader has taken none of it for
// the time allowed for a stall (the daemons' 10 s), and not before: one
// client alone, which asks for more than the socket takes and reads nothing,
// has its connection closed after that time. Nobody else needs a connection,
// so only that time limit can give the reply up.
TEST_F(UnixSocketServerTest, AReplyNobodyReadsIsGivenUpAfterTheStallTimeAndNotBefore)
{
    const UnixSocketServer::Options options;
    ASSERT_EQ(options.readTimeout, 10s);
    const QByteArray big(4 * 1024 * 1024, 'n');
    UnixSocketServer server(socketPath, [&](const QByteArray &) { return big; }, options);
    ASSERT_TRUE(server.start());
    const int fd = connectTo(socketPath);
    ASSERT_GE(fd, 0);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(fd, "big\n", 4), 4);
    // The server's close shows as a hang-up while the reply's first part
    // still waits unread; only a reply never given up reaches the bound.
    const auto bound = asked + 5 * options.readTimeout;
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < bound) {
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, 1000) > 0)
            closed = p.revents & (POLLHUP | POLLRDHUP);
    }
    const auto after = std::chrono::steady_clock::now() - asked;
    ASSERT_TRUE(closed) << "the reply nobody reads was never given up";
    EXPECT_GE(after, options.readTimeout) << "given up after "
                                          << std::chrono::duration_cast<std::chrono::milliseconds>(after).count() << " ms";
    // What the socket took before is still there, and no more.
    const QByteArray unread = readToEnd(fd);
    EXPECT_GT(unread.size(), 0);
    EXPECT_LT(unread.size(), big.size());
    ::close(fd);
}

// A request dribbled in small pieces is looked at once per piece, not read
// again from its start on every arrival.
TEST_F(UnixSocketServerTest, AnUnfinishedRequestIsLookedAtOncePerChunk)
{
    std::atomic<qsizetype> looked{0};
    UnixSocketServer::Options options;
    options.completion = [&looked] {
        return UnixSocketServer::Options::CompletionTest([&looked](const QByteArray &soFar, qsizetype from) {
            looked += soFar.size() - from;
            return soFar.indexOf('\n', from) >= 0;
        });
    };
    UnixSocketServer server(socketPath, echo(), options);
    ASSERT_TRUE(server.start());
    const int fd = connectTo(socketPath);
    const QByteArray line = QByteArray(200 * 1024, 'a') + '\n';
    for (qsizetype at = 0; at < line.size(); at += 1000) {
        const QByteArray chunk = line.mid(at, 1000);
        ASSERT_EQ(::write(fd, chunk.constData(), size_t(chunk.size())), chunk.size());
    }
    EXPECT_EQ(readToEnd(fd).size(), line.size() + 4);
    ::close(fd);
    EXPECT_EQ(looked.load(), line.size());
}

// A reply handed over in pieces arrives whole and in order, with empty pieces
// anywhere; it is larger than the socket's buffer, and the second client
// takes it in small reads, so sending stops and resumes inside pieces.
TEST_F(UnixSocketServerTest, AReplyInPiecesArrivesWholeAndInOrder)
{
    QList<QByteArray> pieces{QByteArray()};
    QByteArray whole;
    for (int i = 0; i < 3000; ++i) {
        QByteArray piece = i % 7 == 0 ? QByteArray() : QByteArray(i % 1000 + 1, char('a' + i % 26)) + QByteArray::number(i);
        whole += piece;
        pieces.append(piece);
    }
    pieces.append(QByteArray("\n"));
    whole += '\n';
    UnixSocketServer server(socketPath, UnixSocketServer::PiecewiseHandler([&pieces](const QByteArray &) { return pieces; }));
    ASSERT_TRUE(server.start());
    EXPECT_EQ(UnixSocketClient::exchange(socketPath, "x\n", 10s).reply, whole);

    const int fd = connectTo(socketPath);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x\n", 2), 2);
    QByteArray slow;
    char buffer[777];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        slow.append(buffer, n);
    ::close(fd);
    EXPECT_EQ(slow, whole);
}

// The socket server when its process has no descriptor left at all, not even
// for one more connection: accept() fails with EMFILE while a client waits.
// The server must take the waiting connection with its reserve descriptor
// and close it, so that the client hears at once that it was refused; it
// must not turn in a loop on a listening socket that stays readable; and once
// descriptors are free again it answers as before. When a connection that
// has sent nothing holds a place, that one is closed for the waiting client
// instead. The connection cap keeps
// a server below its limit in every other test: here the test itself takes
// every descriptor the process may still open.
#include "platform/UnixSocketAddress.h"
#include "platform/UnixSocketClient.h"
#include "platform/UnixSocketServer.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Processor time (user and system) of the whole process, in seconds: the
// server's threads and the test's, which only waits.
double processCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The descriptors this process holds, counted here rather than by the
// server's own count, which a fault of its own would then hide; -1 when they
// cannot be counted.
long openDescriptors()
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    long open = 0;
    while (const dirent *entry = ::readdir(dir))
        open += entry->d_name[0] != '.';
    ::closedir(dir);
    return open - 1; // the listing's own
}

// The sockets this process holds: the server's side of a connection shows
// here once the server has accepted it. -1 when they cannot be counted.
long openSockets()
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    long sockets = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strncmp(target, "socket:", 7) == 0)
            ++sockets;
    }
    ::closedir(dir);
    return sockets;
}

// Every descriptor the process may still open, taken as copies of one
// /dev/null under a soft limit lowered for the purpose (so that there are
// few of them); release() gives them back and restores the limit.
class DescriptorHog
{
public:
    DescriptorHog()
    {
        m_restore = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
    }
    ~DescriptorHog() { release(); }
    DescriptorHog(const DescriptorHog &) = delete;
    DescriptorHog &operator=(const DescriptorHog &) = delete;

    // Lowers the soft limit to a few above what the process holds now.
    bool lower()
    {
        if (!m_restore)
            return false;
        const long open = openDescriptors();
        if (open < 0)
            return false;
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(rlim_t(open + 16), m_saved.rlim_cur);
        m_lowered = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        return m_lowered;
    }
    // True when not one descriptor is left (the last copy failed with EMFILE).
    bool takeAll()
    {
        if (!m_lowered)
            return false;
        const int source = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (source < 0)
            return false;
        m_fds.push_back(source);
        for (;;) {
            const int copy = ::fcntl(source, F_DUPFD_CLOEXEC, 0);
            if (copy < 0)
                return errno == EMFILE;
            m_fds.push_back(copy);
        }
    }
    void release()
    {
        for (int fd : m_fds)
            ::close(fd);
        m_fds.clear();
        if (m_restore)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    size_t taken() const { return m_fds.size(); }

private:
    rlimit m_saved{};
    bool m_restore = false;
    bool m_lowered = false;
    std::vector<int> m_fds;
};

// A client socket made while descriptors are plentiful, connected later:
// connecting needs no new descriptor, so it can be done when none is left.
struct WaitingClient
{
    WaitingClient() : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~WaitingClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
    WaitingClient(const WaitingClient &) = delete;
    WaitingClient &operator=(const WaitingClient &) = delete;

    bool connectTo(const sockaddr_un &addr) const
    {
        return fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    }
    // Whether the server closed the connection (end of stream or reset,
    // nothing sent) within `bound`.
    bool refusedWithin(std::chrono::milliseconds bound) const
    {
        pollfd p{fd, POLLIN, 0};
        int n;
        do {
            n = ::poll(&p, 1, int(bound.count()));
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        char byte;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }
    // Sends `request` and reads the reply to its end (the server closes its
    // side after it), each wait at most `bound`; what arrived, empty when
    // nothing did.
    std::string exchange(const std::string &request, std::chrono::milliseconds bound) const
    {
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return {};
        std::string reply;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            int n;
            do {
                n = ::poll(&p, 1, int(bound.count()));
            } while (n < 0 && errno == EINTR);
            if (n <= 0)
                return reply;
            char buffer[256];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0)
                return reply;
            reply.append(buffer, size_t(got));
        }
    }

    int fd;
};

// Long enough that a loop spinning for a few tenths of a second shows.
constexpr qint64 kWindowMs = 1500;
// A refusal takes milliseconds; the bound only catches one that never comes.
constexpr auto kRefusalBound = 10s;
// Clients made for the window: one every 100 ms fill it with room to spare.
constexpr int kClients = 40;

} // namespace

TEST(DescriptorExhaustion, WaitingClientsAreRefusedWithoutSpinningAndServedOnceDescriptorsAreFree)
{
    TempHome home;
    const QString socketPath = home.filePath(QStringLiteral(".cache/halvorn/test.sock"));
    std::mutex warningsMutex;
    QStringList warnings;
    UnixSocketServer::Options options;
    options.workerThreads = 2;
    options.warn = [&](const QString &message) {
        std::lock_guard lock(warningsMutex);
        warnings.append(message);
    };
    UnixSocketServer server(socketPath, [](const QByteArray &request) { return QByteArray("got:") + request; }, options);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    sockaddr_un addr{};
    ASSERT_TRUE(UnixSocketAddress::fill(socketPath, addr, nullptr));
    std::vector<std::unique_ptr<WaitingClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<WaitingClient>());
        ASSERT_GE(clients.back()->fd, 0);
    }

    // The server counts what the process holds (a listing of its
    // descriptors, which takes one) when it sees the limit change. A request
    // after lowering it lets the server do so first: counting while the test
    // takes the last descriptors would leave one free once it is done. The
    // reply is read to its end, which comes once the server closed its side.
    DescriptorHog hog;
    ASSERT_TRUE(hog.lower());
    ASSERT_TRUE(UnixSocketClient::exchange(socketPath, "before\n", 10s).ok);

    // From here until release() nothing may open a descriptor: the outcome
    // is kept in plain variables and judged afterwards.
    const bool exhausted = hog.takeAll();
    const size_t taken = hog.taken();
    int connected = 0;
    int refused = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuSeconds();
    for (const auto &client : clients) {
        if (wall.elapsed() >= kWindowMs)
            break;
        if (!client->connectTo(addr))
            break;
        ++connected;
        if (!client->refusedWithin(kRefusalBound))
            break;
        ++refused;
        // Paced, so that the window measures the server waiting between
        // clients rather than the work of refusing them.
        std::this_thread::sleep_for(100ms);
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000.0;
    hog.release();
    clients.clear();

    std::cout << "with every descriptor taken (" << taken << " copies): " << refused << " of " << connected
              << " waiting clients refused; " << cpu << " s of processor time in " << seconds << " s\n";
    ASSERT_TRUE(exhausted) << "took " << taken << " descriptors without running out";
    EXPECT_GE(connected, 3);
    EXPECT_EQ(refused, connected) << "a client that waited while no descriptor was left was never refused";
    EXPECT_GE(seconds, kWindowMs / 1000.0);
    // A spinning acceptor burns about as much processor time as the wall
    // clock passes (a fair share of a core on a busy machine); a waiting
    // one next to nothing.
    EXPECT_LT(cpu, 0.25 * seconds + 0.1) << cpu << " s of processor time in " << seconds << " s";
    {
        std::lock_guard lock(warningsMutex);
        ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(warnings.first().contains(QLatin1String("out of file descriptors"))) << warnings.first().toStdString();
    }

    // Descriptors are free again: clients are answered as before.
    for (int i = 0; i < 5; ++i) {
        const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "after\n", 10s);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.reply, "got:after\n");
    }
    EXPECT_TRUE(server.isRunning());
    server.stop();
}

// Every descriptor taken while a client that has sent nothing holds a
// connection: a new client must not wait behind it. The server closes the
// idle connection to make room and serves the new one; refusing the newcomer
// (or leaving it in the backlog) while a silent peer keeps its place would
// let any idle client lock everybody else out.
TEST(DescriptorExhaustion, AClientArrivingWithNoDescriptorLeftTakesThePlaceOfAnIdleConnection)
{
    TempHome home;
    const QString socketPath = home.filePath(QStringLiteral(".cache/halvorn/test.sock"));
    UnixSocketServer::Options options;
    options.workerThreads = 2;
    // The idle connection must not end by its own time limit while the case
    // runs on a slow machine: only the drop may close it.
    options.readTimeout = std::chrono::minutes(10);
    options.requestTimeout = std::chrono::minutes(10);
    options.warn = [](const QString &) {};
    UnixSocketServer server(socketPath, [](const QByteArray &request) { return QByteArray("got:") + request; }, options);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    sockaddr_un addr{};
    ASSERT_TRUE(UnixSocketAddress::fill(socketPath, addr, nullptr));
    WaitingClient idle;
    WaitingClient newcomer;
    ASSERT_GE(idle.fd, 0);
    ASSERT_GE(newcomer.fd, 0);

    // As in the case above: the server follows the lowered limit (a request
    // lets it count what the process holds) before the last descriptors go.
    DescriptorHog hog;
    ASSERT_TRUE(hog.lower());
    ASSERT_TRUE(UnixSocketClient::exchange(socketPath, "before\n", 10s).ok);

    // The idle client connects and sends nothing; the server's side of it
    // shows among the process's sockets once it was accepted (and the count
    // the server makes before accepting is done).
    const long socketsBefore = openSockets();
    ASSERT_GE(socketsBefore, 0);
    ASSERT_TRUE(idle.connectTo(addr));
    QElapsedTimer waited;
    waited.start();
    while (openSockets() < socketsBefore + 1) {
        ASSERT_LT(waited.elapsed(), 30000) << "the idle connection was never accepted";
        std::this_thread::sleep_for(5ms);
    }

    // From here until release() nothing may open a descriptor.
    const bool exhausted = hog.takeAll();
    const size_t taken = hog.taken();
    const bool connected = newcomer.connectTo(addr);
    const std::string reply = connected ? newcomer.exchange("hello\n", kRefusalBound) : std::string();
    const bool idleClosed = connected && idle.refusedWithin(kRefusalBound);
    hog.release();

    ASSERT_TRUE(exhausted) << "took " << taken << " descriptors without running out";
    ASSERT_TRUE(connected);
    EXPECT_EQ(reply, "got:hello\n") << "the client arriving beside an idle connection was not served";
    EXPECT_TRUE(idleClosed) << "the idle connection was left open";

    // Descriptors free again: served as before.
    const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "after\n", 10s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.reply, "got:after\n");
    server.stop();
}

// A limit lowered below what the process holds once the server has made its
// threads (each keeps a descriptor for its wake-up): the descriptor kept for
// refusing was taken before them, so its number is beneath the limit and a
// waiting client is still told at once that it was refused, rather than wait
// unanswered until the limit rises.
TEST(DescriptorExhaustion, AClientIsRefusedAtOnceUnderALimitBelowWhatTheThreadsHold)
{
    TempHome home;
    const QString socketPath = home.filePath(QStringLiteral(".cache/halvorn/test.sock"));
    UnixSocketServer::Options options;
    options.workerThreads = 48;
    options.warn = [](const QString &) {};
    const long before = openDescriptors();
    ASSERT_GT(before, 0);
    UnixSocketServer server(socketPath, [](const QByteArray &request) { return QByteArray("got:") + request; }, options);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_TRUE(UnixSocketClient::exchange(socketPath, "before\n", 10s).ok);
    ASSERT_GT(openDescriptors(), before + 48);

    sockaddr_un addr{};
    ASSERT_TRUE(UnixSocketAddress::fill(socketPath, addr, nullptr));
    WaitingClient client;
    ASSERT_GE(client.fd, 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Room for what the process held before the server and the server's own
    // first few; far below its threads'.
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(before + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const bool connected = client.connectTo(addr);
    const bool refused = connected && client.refusedWithin(kRefusalBound);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(UnixSocketClient::exchange(socketPath, "after\n", 10s).reply == "got:after\n");
}

// A limit below the server's own few descriptors (its listening socket and
// two pipes): there is no connection left to close, and the server waits for
// the limit to rise rather than turn in a loop; then it serves again.
TEST(DescriptorExhaustion, ALimitBelowTheServersOwnDescriptorsIsWaitedOutWithoutSpinning)
{
    TempHome home;
    const QString socketPath = home.filePath(QStringLiteral(".cache/halvorn/test.sock"));
    UnixSocketServer::Options options;
    options.workerThreads = 2;
    options.warn = [](const QString &) {};
    UnixSocketServer server(socketPath, [](const QByteArray &request) { return QByteArray("got:") + request; }, options);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_TRUE(UnixSocketClient::exchange(socketPath, "before\n", 10s).ok);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = 2;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // The server looks at the limit at least once a second; the window spans
    // several of its looks.
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kWindowMs));
    const double cpu = processCpuSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000.0;
    ::setrlimit(RLIMIT_NOFILE, &saved);

    std::cout << "under a limit of 2: " << cpu << " s of processor time in " << seconds << " s\n";
    EXPECT_LT(cpu, 0.25 * seconds + 0.1) << cpu << " s of processor time in " << seconds << " s";
    const UnixSocketResult r = UnixSocketClient::exchange(socketPath, "after\n", 10s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.reply, "got:after\n");
    EXPECT_TRUE(server.isRunning());
    server.stop();
}

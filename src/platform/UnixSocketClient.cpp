#include "platform/UnixSocketClient.h"

#include "platform/SocketSupport.h"
#include "platform/UnixSocketAddress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
using SocketSupport::Clock;

// The tests' hook (setBeforeExchangeHookForTests). Called with the lock
// held, so that replacing it waits for the calls under way.
struct BeforeExchangeHook
{
    std::mutex lock;
    std::function<void(const QString &, const QByteArray &)> call;
};

BeforeExchangeHook &beforeExchangeHook()
{
    static BeforeExchangeHook hook;
    return hook;
}

using SocketSupport::remainingMs;
using SocketSupport::systemText;

// Where a reply buffer starts; it grows whenever less than a quarter of
// this is left for the next read.
constexpr qsizetype replyReadSize = 64 * 1024;
// Room kept past the end of a whole reply.
constexpr qsizetype replyPadding = 64;
// Up to this size a buffer grows eightfold, then twofold: a task list of
// 25 MB is moved three times (4.6 MB in all) instead of nine (31 MB). Only
// the pages written are taken from the system, so the room left over costs
// address space only, and it is given back once the reply is whole.
constexpr qsizetype fastGrowthLimit = 32 * 1024 * 1024;

// Moves the `used` bytes of `reply` into a larger buffer. Fresh pages, not
// huge ones: on the first large read of a process, huge pages made the
// system compact memory while we waited (100-150 ms for a 25 MB reply,
// against 2-20 ms in small pages).
void growReply(QByteArray &reply, qsizetype used)
{
    const qsizetype size = std::max(replyReadSize, reply.size() * (reply.size() < fastGrowthLimit ? 8 : 2));
    QByteArray bigger(size, Qt::Uninitialized);
    if (used > 0)
        std::memcpy(bigger.data(), reply.constData(), size_t(used));
    reply.swap(bigger);
}

UnixSocketResult failed(UnixSocketResult::Failure failure, const QString &error,
                        QByteArray partial = {})
{
    UnixSocketResult r;
    r.failure = failure;
    r.error = error;
    r.reply = std::move(partial);
    return r;
}

// Waits for `events` on fd until the deadline. Returns false on timeout;
// `err` is set when poll itself failed.
bool waitFor(int fd, short events, Clock::time_point deadline, int &err)
{
    err = 0;
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR) {
            err = errno;
            return false;
        }
    }
}

class FdGuard
{
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard() { if (m_fd >= 0) ::close(m_fd); }
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

using SocketFailure = UnixSocketResult::Failure;

// Connects `fd` to `addr`. A Unix socket connects at once or, when the
// listener's backlog is full, fails with EAGAIN without a connection in
// progress: try again shortly until the connect bound. Empty on success.
std::optional<UnixSocketResult> connectSocketBefore(int fd, const sockaddr_un &addr, Clock::time_point connectDeadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0)
            return std::nullopt;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return failed(SocketFailure::Connect, QStringLiteral("Failed to connect to socket: %1").arg(systemText(errno)));
        if (Clock::now() >= connectDeadline)
            return failed(SocketFailure::Timeout, QStringLiteral("Timed out connecting to socket (the server is busy)"));
        ::poll(nullptr, 0, std::min(10, remainingMs(connectDeadline)));
    }
}

// Writes the whole request, continuing partial writes. A peer that goes
// away gives EPIPE (MSG_NOSIGNAL keeps SIGPIPE from killing us); it may
// still have answered before closing (a "too large" reply), so that is no
// failure: `peerGone` says so. Empty on success.
std::optional<UnixSocketResult> sendWholeRequest(int fd, const QByteArray &request, Clock::time_point deadline,
                                                 bool &peerGone)
{
    qsizetype sent = 0;
    peerGone = false;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int err = 0;
            if (!waitFor(fd, POLLOUT, deadline, err))
                return err ? failed(SocketFailure::Send, QStringLiteral("Failed to send data: %1").arg(systemText(err)))
                           : failed(SocketFailure::Timeout, QStringLiteral("Timed out sending the request"));
            continue;
        }
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
            peerGone = true;
            return std::nullopt;
        }
        return failed(SocketFailure::Send, QStringLiteral("Failed to send data: %1").arg(systemText(n < 0 ? errno : EIO)));
    }
    return std::nullopt;
}

// Reads the reply to end of stream: ok with the bytes read, else the failure
// with whatever arrived before it.
UnixSocketResult readWholeReply(int fd, Clock::time_point deadline)
{
    // Bytes are read straight into the reply, as much as has arrived at a
    // time; `used` of its bytes are filled.
    QByteArray reply;
    qsizetype used = 0;
    const auto received = [&reply, &used] {
        reply.truncate(used);
        reply.squeeze();
        return reply;
    };
    for (;;) {
        if (reply.size() - used < replyReadSize / 4)
            growReply(reply, used);
        const ssize_t n = ::recv(fd, reply.data() + used, size_t(reply.size() - used), 0);
        if (n > 0) {
            used += n;
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            int err = 0;
            if (!waitFor(fd, POLLIN, deadline, err))
                return err ? failed(SocketFailure::Receive, QStringLiteral("Failed to read reply: %1").arg(systemText(err)), received())
                           : failed(SocketFailure::Timeout, QStringLiteral("Timed out waiting for the reply"), received());
            continue;
        }
        // On a Unix socket the reset only says the peer closed without reading
        // all we sent (a refused oversize request); what it wrote before is
        // all here, unlike with TCP, so the reply is complete.
        if (errno == ECONNRESET && used > 0)
            break;
        return failed(SocketFailure::Receive, QStringLiteral("Failed to read reply: %1").arg(systemText(errno)), received());
    }
    // The spare room goes back (shrinking moves no bytes), all but a little
    // past the end: a JSON reader may then read the reply in place (simdjson
    // reads up to 64 bytes past the end of what it parses).
    reply.truncate(std::min(reply.size(), used + replyPadding));
    reply.squeeze();
    reply.truncate(used);
    UnixSocketResult r;
    r.ok = true;
    r.reply = std::move(reply);
    return r;
}
} // namespace

qsizetype UnixSocketClient::maxPathLength()
{
    return UnixSocketAddress::maxPathLength();
}

UnixSocketResult UnixSocketClient::exchange(const QString &socketPath, const QByteArray &request,
                                            std::chrono::milliseconds timeout)
{
    return exchange(socketPath, request, timeout, timeout);
}

UnixSocketResult UnixSocketClient::exchange(const QString &socketPath, const QByteArray &request,
                                            std::chrono::milliseconds connectTimeout,
                                            std::chrono::milliseconds timeout)
{
    using F = UnixSocketResult::Failure;
    {
        BeforeExchangeHook &hook = beforeExchangeHook();
        std::lock_guard guard(hook.lock);
        if (hook.call)
            hook.call(socketPath, request);
    }
    const auto start = Clock::now();
    const auto deadline = start + timeout;
    const auto connectDeadline = std::min(deadline, start + connectTimeout);

    sockaddr_un addr{};
    QString pathError;
    if (!UnixSocketAddress::fill(socketPath, addr, &pathError))
        return failed(F::Path, pathError);

    FdGuard sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (sock.get() < 0)
        return failed(F::Socket, QStringLiteral("Failed to create socket: %1").arg(systemText(errno)));
    const int fd = sock.get();

    if (auto failure = connectSocketBefore(fd, addr, connectDeadline))
        return std::move(*failure);
    bool peerGone = false;
    if (auto failure = sendWholeRequest(fd, request, deadline, peerGone))
        return std::move(*failure);
    if (!peerGone)
        ::shutdown(fd, SHUT_WR);

    UnixSocketResult r = readWholeReply(fd, deadline);
    if (r.ok && r.reply.isEmpty())
        return failed(peerGone ? F::Send : F::NoReply,
                      peerGone ? QStringLiteral("Failed to send data: the peer closed the connection")
                               : QStringLiteral("The peer closed the connection without a reply"));
    return r;
}

bool UnixSocketClient::mayHaveArrived(UnixSocketResult::Failure failure)
{
    switch (failure) {
    case UnixSocketResult::Failure::Send:
    case UnixSocketResult::Failure::Receive:
    case UnixSocketResult::Failure::Timeout:
    case UnixSocketResult::Failure::NoReply:
        return true;
    default:
        return false;
    }
}

void UnixSocketClient::setBeforeExchangeHookForTests(
    std::function<void(const QString &socketPath, const QByteArray &request)> hook)
{
    BeforeExchangeHook &h = beforeExchangeHook();
    std::lock_guard guard(h.lock);
    h.call = std::move(hook);
}

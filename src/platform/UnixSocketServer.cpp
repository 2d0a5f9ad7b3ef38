#include "platform/UnixSocketServer.h"

#include "platform/DescriptorBudget.h"
#include "platform/DescriptorLimit.h"
#include "platform/KeptThreads.h"
#include "platform/ListenBacklog.h"
#include "platform/ServedClient.h"
#include "platform/SocketSupport.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
using SocketSupport::Clock;
using SocketSupport::remainingMs;
using SocketSupport::systemText;

// How often the acceptor looks at the descriptor limit while the cap keeps it
// from accepting.
constexpr int capRecheckMs = 250;
// How often the acceptor looks whether its socket file is still there.
constexpr int socketCheckMs = 1000;

// A request beyond this size gives the memory it took back when done.
constexpr qsizetype largeRequest = 1024 * 1024;

// The bytes of unfinished requests the acceptor holds across all its
// connections: at most this many, or two of the largest request taken
// (whichever is more), beside up to smallRequest per connection. Past it,
// a connection that sent more than that is not read until room is free (or
// its request times out), so that many clients sending long lines slowly
// cost a bounded amount of memory, not one line each.
constexpr qsizetype requestBytesHeld = 16 * 1024 * 1024;
// What every connection may send while others hold the rest: requests of
// this size are never held up by long ones.
constexpr qsizetype smallRequest = 16 * 1024;
// Memory freed by unfinished requests goes back to the system at most this
// often while more of them are still held (at once when none is left).
constexpr std::chrono::seconds trimEvery{1};

} // namespace

UnixSocketServer::UnixSocketServer(QString socketPath, Handler handler, Options options)
    : UnixSocketServer(std::move(socketPath),
                       PiecewiseHandler([handler = std::move(handler)](const QByteArray &request) {
                           return QList<QByteArray>{handler(request)};
                       }),
                       std::move(options))
{
}

UnixSocketServer::UnixSocketServer(QString socketPath, PiecewiseHandler handler, Options options)
    : m_socketPath(std::move(socketPath))
    , m_handler(std::move(handler))
    , m_options(std::move(options))
{
    m_pool.setMaxThreadCount(std::max(1, m_options.workerThreads));
    m_largePool.setMaxThreadCount(1);
}

UnixSocketServer::~UnixSocketServer()
{
    stop();
}

bool UnixSocketServer::fail(StartFailure failure, const QString &message, QString *error)
{
    m_startFailure = failure;
    if (error)
        *error = message;
    return false;
}

void UnixSocketServer::warn(const QString &message) const
{
    if (m_options.warn)
        m_options.warn(message);
    else
        SystemLog::write(SystemLog::Level::Warning, message);
}

bool UnixSocketServer::start(QString *error)
{
    if (isRunning())
        return true;
    m_startFailure = StartFailure::None;
    // Nothing is made for a path another server answers on, or that holds
    // something else.
    if (!checkPath(error))
        return false;
    // What serving needs is made before the socket is bound: from the first
    // connection on, the descriptor limit may be lowered (prlimit) to what
    // the process holds, and a thread made after that would end the process
    // (see KeptThreads).
    if (!makePipes(error))
        return false;
    // Before the threads are made, each of which takes a descriptor: numbers
    // beneath a limit lowered later to about what the process holds.
    if (m_reserveFd < 0)
        m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!m_backlog)
        m_backlog = std::make_unique<ListenBacklog>();
    startWorkers();
    // A stop came while the workers were made: nothing is bound or accepted,
    // so no socket and no acceptor are made only to be ended again (making a
    // thread is what a busy machine makes slow just then).
    const auto unmake = [this] {
        closePipes();
        if (m_reserveFd >= 0)
            ::close(m_reserveFd);
        m_reserveFd = -1;
    };
    if (m_options.stopping && m_options.stopping()) {
        unmake();
        return true;
    }
    const int fd = listenOnPath(error);
    if (fd < 0) {
        unmake();
        return false;
    }
    m_listenFd = fd;
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

bool UnixSocketServer::makePipes(QString *error)
{
    if (::pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) == 0 && ::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    const int err = errno;
    closePipes();
    return fail(StartFailure::Socket, QStringLiteral("Failed to create a pipe: %1").arg(systemText(err)), error);
}

void UnixSocketServer::closePipes()
{
    for (int *end : {&m_stopPipe[0], &m_stopPipe[1], &m_wakePipe[0], &m_wakePipe[1]}) {
        if (*end >= 0)
            ::close(*end);
        *end = -1;
    }
}

void UnixSocketServer::startWorkers()
{
    // Once: a start that failed after them leaves them for the next.
    if (m_workersMade)
        return;
    m_workersMade = true;
    // Every worker thread is made now and kept (see KeptThreads): a thread
    // made when the connections hold every descriptor would end the process.
    const int workers = std::max(1, m_options.workerThreads);
    m_waitingRoom = std::max(0, m_options.waitingHandlers);
    const long limit = DescriptorLimit::current();
    if (limit >= 0) {
        // A thread for each waiting handler, from an eighth of what the
        // process may still open: the rest stays for connections and files.
        const long open = DescriptorLimit::openNow(limit);
        m_waitingRoom = int(std::min<long>(m_waitingRoom, std::max(0L, (limit - std::max(0L, open)) / 8)));
    }
    m_pool.setMaxThreadCount(workers + m_waitingRoom);
    KeptThreads::makeAll(m_pool, m_options.stopping);
    KeptThreads::makeAll(m_largePool, m_options.stopping);
    m_running.release(workers);
}

void UnixSocketServer::stop()
{
    std::lock_guard lock(m_stopMutex);
    if (m_listenFd < 0)
        return;
    const char byte = 1;
    while (::write(m_stopPipe[1], &byte, 1) < 0 && errno == EINTR) {}
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listenFd.exchange(-1));
    if (m_reserveFd >= 0)
        ::close(m_reserveFd); // no acceptor was made to close it
    m_reserveFd = -1;
    m_backlog.reset();
    {
        std::unique_lock handlers(m_handlersMutex);
        m_handlersDone.wait(handlers, [this] { return m_handlers == 0; });
    }
    m_connectionCap = 0;
    // Replies made after the acceptor stopped: what the socket takes at once
    // goes out, the rest is abandoned.
    QList<Outgoing> left;
    {
        std::lock_guard ready(m_readyMutex);
        left.swap(m_ready);
    }
    for (Outgoing &reply : left)
        if (sendSome(reply))
            ::close(reply.fd);

    removeSocketFile();
    closePipes();
}

void UnixSocketServer::acceptLoop()
{
    // Connections whose request is still arriving, and replies still being
    // taken by their readers. Neither holds a worker: this thread reads the
    // requests and writes the replies as the sockets allow, and the workers
    // only run the handler, so neither a silent client nor one that does not
    // read delays anybody else.
    std::vector<Incoming> incoming;
    std::vector<Outgoing> outgoing;
    std::vector<pollfd> fds;
    // While no descriptor can be had at all, accepting pauses a little
    // rather than turning at once on a listening socket that stays readable.
    auto acceptPausedUntil = Clock::time_point::min();
    for (;;) {
        const int timeout = planTurn(incoming, outgoing, fds, acceptPausedUntil);
        const PollRoom room = makePollFit(incoming, outgoing, fds);
        if (room == PollRoom::Stopping)
            break;
        if (room == PollRoom::Shed)
            continue;
        const int n = ::poll(fds.data(), nfds_t(fds.size()), timeout);
        if (n < 0) {
            // EINVAL: the limit was lowered below the poll set after it was
            // looked at (prlimit from outside); the next turn follows it.
            if (errno == EINTR || errno == EINVAL)
                continue;
            warn(QStringLiteral("poll on %1 failed: %2").arg(m_socketPath, systemText(errno)));
            break;
        }
        if (fds[1].revents)
            break;   // stopping: requests still being read and replies still being sent are abandoned
        serveTurn(incoming, outgoing, fds, acceptPausedUntil);
    }
    for (const Incoming &c : incoming)
        ::close(c.fd);
    for (const Outgoing &o : outgoing)
        ::close(o.fd);
    if (m_reserveFd >= 0)
        ::close(m_reserveFd);
    m_reserveFd = -1;
}

int UnixSocketServer::planTurn(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing,
                               std::vector<pollfd> &fds, Clock::time_point acceptPausedUntil)
{
    if (m_reserveFd < 0)
        m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    giveBackRequestMemory(incoming);
    // At the cap a new connection is taken only in place of an idle one;
    // with none idle it waits in the backlog until a reply is done.
    keepSocketFile(Clock::now());
    followLimit(incoming, outgoing);
    const size_t open = openConnections(incoming.size() + outgoing.size());
    if (m_connectionCap == 0)
        shareDescriptors(open);
    const bool atCap = open >= m_connectionCap;
    if (atCap && Clock::now() >= m_nextBacklogLook) {
        m_nextBacklogLook = Clock::now() + std::chrono::milliseconds(capRecheckMs);
        refuseBeyondBacklog();
    }
    // At the cap with none idle, a reply whose reader has taken nothing
    // of it makes room once it is due (see giveUpUntakenReply).
    const auto resume = atCap && incoming.empty() ? std::max(acceptPausedUntil, firstUntakenDue(outgoing))
                                                  : acceptPausedUntil;
    const bool accepting = Clock::now() >= resume;
    int timeout = fillPollSet(fds, incoming, outgoing, accepting, resume);
    // Not accepting for the cap: a look now and then, as a limit changed
    // from outside (prlimit) wakes nothing.
    if (atCap && !accepting)
        timeout = timeout < 0 ? capRecheckMs : std::min(timeout, capRecheckMs);
    // The socket file is looked at every second.
    return timeout < 0 ? socketCheckMs : std::min(timeout, socketCheckMs);
}

UnixSocketServer::PollRoom UnixSocketServer::makePollFit(std::vector<Incoming> &incoming,
                                                         std::vector<Outgoing> &outgoing,
                                                         const std::vector<pollfd> &fds)
{
    // poll() refuses more descriptors than the limit allows: after the
    // limit was lowered below what we hold, the connections beyond it are
    // closed, rather than the server stop serving.
    const long limit = m_limitSeen;
    if (limit <= 0 || fds.size() <= size_t(limit))
        return PollRoom::Fits;
    const size_t held = incoming.size() + outgoing.size();
    shedConnections(incoming, outgoing, fds.size() - size_t(limit), false);
    if (incoming.size() + outgoing.size() < held)
        return PollRoom::Shed;
    // Nothing left to close: the limit is below the server's own
    // descriptors. It waits for the limit to rise, looking now and then,
    // and still hears a stop.
    pollfd stopping{m_stopPipe[0], POLLIN, 0};
    return ::poll(&stopping, 1, capRecheckMs) > 0 ? PollRoom::Stopping : PollRoom::Shed;
}

void UnixSocketServer::serveTurn(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing,
                                 const std::vector<pollfd> &fds, Clock::time_point &acceptPausedUntil)
{
    const auto now = Clock::now();
    constexpr size_t first = 3;
    sendReplies(outgoing, fds.data() + first + incoming.size(), now);
    readRequests(incoming, fds.data() + first, now);

    if (fds[2].revents & POLLIN) {
        char drain[256];
        while (::read(m_wakePipe[0], drain, sizeof drain) > 0) {}
    }
    takeReadyReplies(outgoing);

    if ((fds[0].revents & POLLIN) && !acceptWaiting(incoming, outgoing))
        acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
}

bool UnixSocketServer::acceptWaiting(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing)
{
    followLimit(incoming, outgoing);
    // What the rest of the process holds now decides how many connections
    // it leaves room for.
    const size_t connections = openConnections(incoming.size() + outgoing.size());
    shareDescriptors(connections);
    if (connections >= m_connectionCap)
        refuseBeyondBacklog();
    // At the cap with none idle and no reply untaken, the connection waits
    // in the backlog.
    const bool room = connections < m_connectionCap || dropOldestIdle(incoming)
                      || giveUpUntakenReply(outgoing, Clock::now());
    return !room || acceptOne(incoming);
}

qsizetype UnixSocketServer::requestBudget() const
{
    return std::max(requestBytesHeld, 2 * (m_options.maxRequestBytes + 1));
}

bool UnixSocketServer::mayRead(const Incoming &connection) const
{
    return connection.request.size() < smallRequest || m_requestBytes < requestBudget();
}

void UnixSocketServer::giveBackRequestMemory(const std::vector<Incoming> &incoming)
{
    // Counted afresh each turn; what left since the last turn (closed, timed
    // out, refused) was freed.
    qsizetype held = 0;
    for (const Incoming &c : incoming)
        held += c.request.capacity();
    m_freedRequestBytes += std::max<qsizetype>(0, m_requestBytes - held);
    m_requestBytes = held;
    // The buffers of long lines come from this thread's malloc arena, which
    // keeps what is freed for its next use: given back to the system here,
    // or every long line a client once sent would stay with the process.
    const auto now = Clock::now();
    if (m_freedRequestBytes >= largeRequest && (held < largeRequest || now - m_lastTrim >= trimEvery)) {
        ::malloc_trim(0);
        m_freedRequestBytes = 0;
        m_lastTrim = now;
    }
}

size_t UnixSocketServer::openConnections(size_t acceptorHolds)
{
    size_t open = acceptorHolds + m_handling.load();
    std::lock_guard lock(m_readyMutex);
    return open + size_t(m_ready.size());
}

int UnixSocketServer::fillPollSet(std::vector<pollfd> &fds, const std::vector<Incoming> &incoming,
                                  const std::vector<Outgoing> &outgoing, bool accepting,
                                  Clock::time_point acceptPausedUntil) const
{
    fds.clear();
    fds.push_back({accepting && !m_socketGivenUp ? m_listenFd.load() : -1, POLLIN, 0});
    fds.push_back({m_stopPipe[0], POLLIN, 0});
    fds.push_back({m_wakePipe[0], POLLIN, 0});
    auto wake = Clock::time_point::max();
    if (!accepting && acceptPausedUntil > Clock::now())
        wake = acceptPausedUntil;
    for (const Incoming &c : incoming) {
        // A connection past its share of the bytes held is not read (see
        // requestBytesHeld); poll still tells when its client hangs up.
        fds.push_back({c.fd, short(mayRead(c) ? POLLIN : 0), 0});
        wake = std::min(wake, c.deadline());
    }
    for (const Outgoing &o : outgoing) {
        fds.push_back({o.fd, POLLOUT, 0});
        wake = std::min(wake, o.deadline);
    }
    return wake == Clock::time_point::max() ? -1 : std::max(remainingMs(wake), 0);
}

void UnixSocketServer::readRequests(std::vector<Incoming> &incoming, const pollfd *polled, Clock::time_point now)
{
    std::vector<Incoming> still;
    still.reserve(incoming.size() + 1);
    for (size_t i = 0; i < incoming.size(); ++i) {
        Incoming &c = incoming[i];
        if (polled[i].revents && !mayRead(c) && (polled[i].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            ::close(c.fd);   // gone before it could send the rest: nobody to answer
            continue;
        }
        if (polled[i].revents && !readSome(c)) {
            continue;    // handed on or closed
        }
        if (now >= c.deadline()) {
            if (m_options.timeoutReply)
                queueReply(c.fd, {m_options.timeoutReply()});
            else
                ::close(c.fd);
            continue;
        }
        still.push_back(std::move(c));
    }
    incoming = std::move(still);
}

bool UnixSocketServer::acceptOne(std::vector<Incoming> &incoming)
{
    int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0 && (errno == EMFILE || errno == ENFILE) && dropOldestIdle(incoming))
        client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
        const int err = errno;
        if (err != EMFILE && err != ENFILE && err != ENOBUFS && err != ENOMEM)
            return true;   // EINTR, ECONNABORTED, EAGAIN: accept again at the next turn
        // Every descriptor is taken and no connection is idle: the reserve
        // makes room to take the waiting connection and close it, so that it
        // hears at once that it was refused and the backlog moves.
        const bool refused = refuseWaiting();
        const auto now = Clock::now();
        if (now - m_lastShortageWarning > std::chrono::seconds(60)) {
            m_lastShortageWarning = now;
            warn(QStringLiteral("out of file descriptors on %1 (%2); refusing connections until some are free")
                     .arg(m_socketPath, systemText(err)));
        }
        return refused;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
        warn(QStringLiteral("refused a connection on %1 from uid %2").arg(m_socketPath).arg(cred.uid));
        ::close(client);
        return true;
    }
    Incoming c;
    c.fd = client;
    c.started = Clock::now();
    c.lastChunk = c.started;
    c.readTimeout = m_options.readTimeout;
    c.requestTimeout = m_options.requestTimeout;
    if (m_options.completion)
        c.complete = m_options.completion();
    incoming.push_back(std::move(c));
    return true;
}

void UnixSocketServer::refuse(int fd) const
{
    if (!m_options.refusedReply)
        return;
    // A short line fits the socket's empty buffer: sent at once or not at
    // all, never waited for. The client reads it before it sees the close.
    QByteArray reply = m_options.refusedReply();
    if (!reply.endsWith('\n'))
        reply.append('\n');
    (void)::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool UnixSocketServer::readSome(Incoming &c)
{
    char buffer[65536];
    for (;;) {
        if (!mayRead(c))
            return true;   // read on once others have made room
        qsizetype room = m_options.maxRequestBytes + 1 - c.request.size();
        if (m_requestBytes >= requestBudget())
            room = std::min(room, smallRequest - c.request.size());
        const ssize_t got = ::recv(c.fd, buffer, size_t(std::min<qsizetype>(room, qsizetype(sizeof buffer))), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;   // more later
            ::close(c.fd);
            return false;
        }
        if (got == 0) {   // the peer finished sending
            if (c.request.isEmpty()) {   // connected and left without asking anything
                ::close(c.fd);
                return false;
            }
            m_requestBytes -= c.request.capacity();
            handOn(c.fd, std::move(c.request));
            return false;
        }
        c.lastChunk = Clock::now();
        const qsizetype before = c.request.size();
        const qsizetype capacity = c.request.capacity();
        c.request.append(buffer, got);
        m_requestBytes += c.request.capacity() - capacity;
        if (c.request.size() > m_options.maxRequestBytes) {
            if (m_options.oversizeReply)
                queueReply(c.fd, {m_options.oversizeReply()});
            else
                ::close(c.fd);
            return false;
        }
        // Each chunk is looked at once: an unfinished request costs nothing
        // more per arrival however long it has grown.
        const bool complete = c.complete ? c.complete(c.request, before) : c.request.indexOf('\n', before) >= 0;
        if (complete) {
            m_requestBytes -= c.request.capacity();
            handOn(c.fd, std::move(c.request));
            return false;
        }
    }
}

void UnixSocketServer::handOn(int fd, QByteArray request)
{
    ++m_handling;
    {
        std::lock_guard handlers(m_handlersMutex);
        ++m_handlers;
    }
    QThreadPool &pool = request.size() > largeRequest ? m_largePool : m_pool;
    pool.start([this, fd, request = std::move(request)]() mutable {
        // Last, after the reply is queued (and the acceptor woken through
        // its pipe, which stop() closes once no handler is left).
        struct Through
        {
            UnixSocketServer &server;
            ~Through()
            {
                std::lock_guard handlers(server.m_handlersMutex);
                if (--server.m_handlers == 0)
                    server.m_handlersDone.notify_all();
            }
        } through{*this};
        QList<QByteArray> reply;
        {
            m_running.acquire();
            struct Running
            {
                std::counting_semaphore<> &running;
                ~Running() { running.release(); }
            } running{m_running};
            const ServedClient::Scope serving(fd);
            reply = m_handler(request);
        }
        const bool large = request.size() > largeRequest;
        request = QByteArray();
        queueReply(fd, std::move(reply), true);
        // The copies a large request made while it was read and parsed are
        // free now; the free pages amid them go back to the system. Those at
        // the top of this thread's arena stay, for the next large request
        // (see m_largePool).
        if (large)
            ::malloc_trim(0);
    });
}


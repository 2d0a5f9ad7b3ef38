#include "platform/UnixSocketServer.h"

#include "platform/SocketSupport.h"

#include <cerrno>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

// The reply side of UnixSocketServer: replies handed over by the workers,
// written as their readers take them, and given up when a reader stops.

namespace {
using SocketSupport::Clock;

constexpr qsizetype largeReply = 1024 * 1024;
// How long a reader that is waiting for its reply has to take the first of
// it, when its connection is needed by another: a client that reads is
// woken as soon as the reply comes and takes some at once.
constexpr std::chrono::milliseconds untakenGrace{50};
constexpr int largeReplyBuffer = 1024 * 1024;

// Bytes written to `fd` that its reader has not taken yet; -1 when the
// system does not say.
int unreadBytes(int fd)
{
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

} // namespace

void UnixSocketServer::sendReplies(std::vector<Outgoing> &outgoing, const pollfd *polled, Clock::time_point now)
{
    std::vector<Outgoing> sending;
    sending.reserve(outgoing.size());
    for (size_t i = 0; i < outgoing.size(); ++i) {
        Outgoing &o = outgoing[i];
        if (polled[i].revents && !sendSome(o))
            continue;   // done, or the reader has gone
        if (now >= o.deadline && !readerTookSome(o))
            continue;
        sending.push_back(std::move(o));
    }
    outgoing = std::move(sending);
}

void UnixSocketServer::takeReadyReplies(std::vector<Outgoing> &outgoing)
{
    // The replies the workers made (and our own refusals) since the last
    // turn: what the socket takes at once goes now, the rest waits here.
    QList<Outgoing> ready;
    {
        std::lock_guard lock(m_readyMutex);
        ready.swap(m_ready);
    }
    for (Outgoing &o : ready)
        if (sendSome(o))
            outgoing.push_back(std::move(o));
}

void UnixSocketServer::queueReply(int fd, QList<QByteArray> pieces, bool fromWorker)
{
    Outgoing reply;
    reply.fd = fd;
    reply.pieces = std::move(pieces);
    reply.deadline = Clock::now() + m_options.readTimeout;
    qsizetype total = 0;
    for (const QByteArray &p : std::as_const(reply.pieces))
        total += p.size();
    if (total > largeReply) {
        // A larger socket buffer (as far as the system allows): each turn
        // then moves more of a large reply.
        const int size = largeReplyBuffer;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    {
        // A worker's connection leaves the handled ones as it joins the
        // ready ones, both before the wake: the acceptor never counts it
        // as still being handled after its last wake (it would wait at the
        // cap for good).
        std::lock_guard lock(m_readyMutex);
        m_ready.append(std::move(reply));
        if (fromWorker)
            --m_handling;
    }
    const char byte = 1;
    while (::write(m_wakePipe[1], &byte, 1) < 0 && errno == EINTR) {}
}

bool UnixSocketServer::sendSome(Outgoing &o)
{
    // Up to this many pieces go out in one call; what a call leaves over is
    // sent by the next one.
    constexpr qsizetype batch = 64;
    bool progressed = false;
    for (;;) {
        while (o.piece < o.pieces.size() && o.offset == o.pieces.at(o.piece).size()) {
            ++o.piece;
            o.offset = 0;
        }
        if (o.piece == o.pieces.size()) {
            // All of it is queued: the reader takes the rest after we close.
            ::close(o.fd);
            return false;
        }
        iovec parts[batch];
        int count = 0;
        for (qsizetype i = o.piece; i < o.pieces.size() && count < batch; ++i) {
            const QByteArray &p = o.pieces.at(i);
            const qsizetype skip = i == o.piece ? o.offset : 0;
            if (p.size() == skip)
                continue;
            parts[count].iov_base = const_cast<char *>(p.constData() + skip);
            parts[count].iov_len = size_t(p.size() - skip);
            ++count;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL: a peer that has gone ends the reply, not the process.
        const ssize_t n = ::sendmsg(o.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            // Room again after the socket was full: the reader took some.
            if (o.blockedSince != Clock::time_point::max())
                o.taken = true;
            qsizetype left = n;
            while (left > 0) {
                const qsizetype rest = o.pieces.at(o.piece).size() - o.offset;
                if (left < rest) {
                    o.offset += left;
                    break;
                }
                left -= rest;
                ++o.piece;
                o.offset = 0;
            }
            progressed = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (progressed) {
                o.deadline = Clock::now() + m_options.readTimeout;
                o.queued = unreadBytes(o.fd);
            }
            if (o.blockedSince == Clock::time_point::max())
                o.blockedSince = Clock::now();
            return true;
        }
        ::close(o.fd);
        return false;
    }
}

bool UnixSocketServer::readerTookSome(Outgoing &o)
{
    const int queued = unreadBytes(o.fd);
    if (queued >= 0 && (o.queued < 0 || queued < o.queued)) {
        o.queued = queued;
        o.taken = true;
        o.deadline = Clock::now() + m_options.readTimeout;
        return true;
    }
    ::close(o.fd);
    return false;
}

Clock::time_point UnixSocketServer::firstUntakenDue(const std::vector<Outgoing> &outgoing)
{
    auto due = Clock::time_point::max();
    for (const Outgoing &o : outgoing)
        if (!o.taken && o.blockedSince != Clock::time_point::max())
            due = std::min(due, o.blockedSince + untakenGrace);
    return due;
}

bool UnixSocketServer::giveUpUntakenReply(std::vector<Outgoing> &outgoing, Clock::time_point now)
{
    for (;;) {
        auto oldest = outgoing.end();
        for (auto it = outgoing.begin(); it != outgoing.end(); ++it)
            if (!it->taken && it->blockedSince <= now - untakenGrace
                && (oldest == outgoing.end() || it->blockedSince < oldest->blockedSince))
                oldest = it;
        if (oldest == outgoing.end())
            return false;
        // Its reader may have taken some since the last look: it is then
        // reading, and kept.
        const int queued = unreadBytes(oldest->fd);
        if (queued >= 0 && oldest->queued >= 0 && queued < oldest->queued) {
            oldest->queued = queued;
            oldest->taken = true;
            continue;
        }
        ::close(oldest->fd);
        outgoing.erase(oldest);
        return true;
    }
}

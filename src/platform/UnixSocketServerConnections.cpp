#include "platform/UnixSocketServer.h"

#include "platform/DescriptorBudget.h"
#include "platform/DescriptorLimit.h"
#include "platform/ListenBacklog.h"
#include "platform/SocketSupport.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// How UnixSocketServer shares the descriptors its process may hold: the
// connection cap, following the limit in force, the connections it closes to
// make room and those it refuses while others wait.

namespace {
using SocketSupport::Clock;

// Connections let wait in the backlog at the cap, for each open one. When
// none of the open ones reads its reply, each makes room for a waiting one
// at least every untaken grace (see giveUpUntakenReply), so ten are let in
// within about half a second.
constexpr size_t waitingPerConnection = 10;
}

bool UnixSocketServer::refuseWaiting()
{
    int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && m_reserveFd >= 0) {
        ::close(m_reserveFd);
        m_reserveFd = -1;
        fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (fd >= 0) {
        refuse(fd);
        ::close(fd);
    }
    if (m_reserveFd < 0)
        m_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd >= 0;
}

void UnixSocketServer::refuseBeyondBacklog()
{
    // The backlog is first in, first out: a client queued behind hundreds
    // that never read their replies would wait for each of them in turn
    // (seconds to minutes). The oldest beyond what the open connections let
    // in within about half a second hear at once that they were refused
    // (and may ask again); the newest are served.
    const long waiting = m_backlog ? m_backlog->waiting(m_listenFd) : -1;
    const size_t room = std::max<size_t>(m_connectionCap, 1) * waitingPerConnection;
    if (waiting < 0 || size_t(waiting) <= room)
        return;
    const size_t excess = size_t(waiting) - room;
    size_t refused = 0;
    while (refused < excess && refuseWaiting())
        ++refused;
    const auto now = Clock::now();
    if (refused > 0 && now - m_lastBacklogWarning > std::chrono::seconds(60)) {
        m_lastBacklogWarning = now;
        warn(QStringLiteral("%1 connections waiting on %2 with all %3 it has room for open; refused the %4 oldest")
                 .arg(waiting)
                 .arg(m_socketPath)
                 .arg(m_connectionCap)
                 .arg(refused));
    }
}

void UnixSocketServer::shareDescriptors(size_t connections)
{
    const long limit = DescriptorLimit::current();
    const long open = limit < 0 ? -1 : DescriptorLimit::openNow(limit);
    const long held = open < 0 ? -1 : std::max(0L, open - long(connections));
    m_connectionCap =
        DescriptorBudget::connections(limit, held, std::max(1, m_options.workerThreads), m_options.descriptorsPerRequest);
}

long UnixSocketServer::followLimit(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing)
{
    const long limit = DescriptorLimit::current();
    if (limit == m_limitSeen)
        return limit;
    const bool lowered = m_limitSeen >= 0 && limit >= 0 && limit < m_limitSeen;
    m_limitSeen = limit;
    const size_t open = openConnections(incoming.size() + outgoing.size());
    shareDescriptors(open);
    if (lowered && open > m_connectionCap)
        shedConnections(incoming, outgoing, open - m_connectionCap, true);
    return limit;
}

void UnixSocketServer::shedConnections(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing, size_t count,
                                       bool idleOnly)
{
    // Connections that have sent nothing first, then the replies whose
    // readers have taken nothing, oldest first; unless only those may go,
    // then requests still arriving and the other replies.
    size_t closed = 0;
    const auto shed = [&](auto &list, auto idle) {
        for (auto it = list.begin(); it != list.end() && closed < count;) {
            if (!idle(*it)) {
                ++it;
                continue;
            }
            ::close(it->fd);
            it = list.erase(it);
            ++closed;
        }
    };
    // A connection just taken may have sent what is not read yet: silent
    // means silent for a second.
    const auto now = Clock::now();
    shed(incoming, [now](const Incoming &c) { return c.request.isEmpty() && now - c.started >= std::chrono::seconds(1); });
    shed(outgoing, [now](const Outgoing &o) { return !o.taken && o.blockedSince <= now - std::chrono::seconds(1); });
    if (!idleOnly) {
        shed(incoming, [](const Incoming &) { return true; });
        shed(outgoing, [](const Outgoing &) { return true; });
    }
    if (closed > 0)
        warn(QStringLiteral("descriptor limit on %1 lowered to %2; closed %3 connections")
                 .arg(m_socketPath)
                 .arg(m_limitSeen)
                 .arg(closed));
}

bool UnixSocketServer::dropOldestIdle(std::vector<Incoming> &incoming)
{
    if (incoming.empty())
        return false;
    // The vector keeps the order of arrival: the first silent connection,
    // else the first one still sending.
    auto victim = std::find_if(incoming.begin(), incoming.end(), [](const Incoming &c) { return c.request.isEmpty(); });
    if (victim == incoming.end())
        victim = incoming.begin();
    ::close(victim->fd);
    incoming.erase(victim);
    return true;
}

bool UnixSocketServer::socketFileIsOurs() const
{
    const QByteArray path = QFile::encodeName(m_socketPath);
    struct stat st{};
    const bool there = ::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
    std::lock_guard socketFile(m_socketFileMutex);
    return there && st.st_dev == m_socketDev && st.st_ino == m_socketIno;
}

void UnixSocketServer::keepSocketFile(Clock::time_point now)
{
    if (m_socketGivenUp || now < m_nextSocketCheck)
        return;
    m_nextSocketCheck = now + std::chrono::seconds(1);
    if (socketFileIsOurs())
        return;
    // Nobody reaches us through a socket file that is gone: whoever removed
    // it (a cleaner emptying the cache folder) would leave us serving no one.
    if (m_options.socketLost && !m_options.socketLost()) {
        m_socketGivenUp = true;
        return;
    }
    QString error;
    const int fd = listenOnPath(&error);
    if (fd < 0) {
        if (now - m_lastRebindWarning > std::chrono::seconds(60)) {
            m_lastRebindWarning = now;
            warn(QStringLiteral("the socket %1 is gone and cannot be made again: %2").arg(m_socketPath, error));
        }
        return;
    }
    ::close(m_listenFd.exchange(fd));
    warn(QStringLiteral("the socket %1 was gone; made it again").arg(m_socketPath));
}

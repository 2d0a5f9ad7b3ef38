/*
 * Asks the kernel, over a socket-diagnostics netlink socket, for the accept queue length of one
 * Unix socket. The constructor opens the netlink socket and the destructor closes it; a query in
 * between sends one request and reads replies until one bears its sequence number. Calls on one
 * object share the socket and the counter, so they must not overlap.
 */
#include "platform/ListenBacklog.h"

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// A failed open leaves -1 in m_netlink: construction still succeeds, and waiting() then answers -1
// at once.
ListenBacklog::ListenBacklog()
    : m_netlink(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
{
}

ListenBacklog::~ListenBacklog()
{
    if (m_netlink >= 0)
        ::close(m_netlink);
}

long ListenBacklog::waiting(int listenFd)
{
    if (m_netlink < 0 || listenFd < 0)
        return -1;
    struct stat st{};
    if (::fstat(listenFd, &st) != 0)
        return -1;

    // One listening socket, named by its inode: the kernel looks it up
    // rather than listing every socket.
    struct
    {
        nlmsghdr header;
        unix_diag_req request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = ++m_sequence;
    message.request.sdiag_family = AF_UNIX;
    message.request.udiag_states = 1U << TCP_LISTEN;
    message.request.udiag_ino = unsigned(st.st_ino);
    // Without this flag the reply carries no queue lengths, and the attribute loop below finds
    // nothing.
    message.request.udiag_show = UDIAG_SHOW_RQLEN;
    // Both halves all ones mean "no cookie": the kernel then matches by inode without comparing a
    // cookie from an earlier reply.
    message.request.udiag_cookie[0] = ~0U;
    message.request.udiag_cookie[1] = ~0U;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = ::sendto(m_netlink, &message, sizeof message, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    if (sent != ssize_t(sizeof message))
        return -1;

    // The kernel answers before sendto returns; a reply left over from an
    // earlier query (another sequence number) is skipped.
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        // MSG_DONTWAIT keeps a missing reply from blocking the caller: an empty queue gives EAGAIN
        // and so -1.
        const ssize_t got = ::recv(m_netlink, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        int left = int(got);
        for (auto *reply = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(reply, left); reply = NLMSG_NEXT(reply, left)) {
            if (reply->nlmsg_seq != m_sequence)
                continue;
            // An error reply (NLMSG_ERROR) to this query bears the same sequence number but
            // another type, so a refused query ends here.
            if (reply->nlmsg_type != SOCK_DIAG_BY_FAMILY || reply->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
                return -1;
            const auto *socketInfo = static_cast<const unix_diag_msg *>(NLMSG_DATA(reply));
            int attributesLeft = int(reply->nlmsg_len - NLMSG_LENGTH(sizeof *socketInfo));
            for (auto *attribute = reinterpret_cast<const rtattr *>(socketInfo + 1); RTA_OK(attribute, attributesLeft);
                 attribute = RTA_NEXT(attribute, attributesLeft)) {
                if (attribute->rta_type != UNIX_DIAG_RQLEN || RTA_PAYLOAD(attribute) < sizeof(unix_diag_rqlen))
                    continue;
                unix_diag_rqlen lengths{};
                std::memcpy(&lengths, RTA_DATA(attribute), sizeof lengths);
                // On a listening socket this field counts connections not yet accepted; on a
                // connected one it would be bytes.
                return long(lengths.udiag_rqueue);
            }
            return -1;
        }
    }
}

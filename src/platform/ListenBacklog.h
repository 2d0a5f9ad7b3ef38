#pragma once

// How many connections wait to be accepted on a listening Unix socket, as
// the kernel's socket diagnostics (netlink) count them. The netlink socket
// is opened once and kept, so that the count can be had when every other
// descriptor is taken.
class ListenBacklog
{
public:
    ListenBacklog();
    ~ListenBacklog();
    ListenBacklog(const ListenBacklog &) = delete;
    ListenBacklog &operator=(const ListenBacklog &) = delete;

    // Connections waiting on the listening socket `listenFd`; -1 when the
    // system does not say (no netlink socket, or the query failed).
    long waiting(int listenFd);

private:
    int m_netlink = -1;
    unsigned m_sequence = 0;
};

#include "platform/ServedClient.h"

#include <poll.h>

namespace {

thread_local int t_client = -1;

} // namespace

ServedClient::Scope::Scope(int fd) : m_previous(t_client)
{
    t_client = fd;
}

ServedClient::Scope::~Scope()
{
    t_client = m_previous;
}

bool ServedClient::hasGone()
{
    if (t_client < 0)
        return false;
    // A stream socket whose peer closed it reports a hang-up; one whose peer
    // only shut down its sending side reports a read hang-up and stays open.
    pollfd fd{t_client, 0, 0};
    return ::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLHUP | POLLERR)) != 0;
}

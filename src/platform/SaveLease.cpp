/*
 * Takes a read lease on a file at construction, so that another program opening it for writing
 * shows in broken() until release() or destruction.
 */
#include "platform/SaveLease.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

void SaveLease::ignoreBreakSignal()
{
    static const bool once = [] {
        struct sigaction current {};
        // A lease break sends SIGIO, which by default ends the process; an installed handler
        // stays.
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL
            && !(current.sa_flags & SA_SIGINFO))
            ::signal(SIGIO, SIG_IGN);
        return true;
    }();
    (void)once;
}

SaveLease::SaveLease(const QByteArray &path)
{
    ignoreBreakSignal();
    m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return;
    if (::fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0)
        m_held = true;
    else
        m_busy = errno == EAGAIN || errno == EBUSY;
}

SaveLease::~SaveLease()
{
    if (m_held)
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SaveLease::broken() const
{
    // A pending break already reads as F_UNLCK.
    return m_held && ::fcntl(m_fd, F_GETLEASE) != F_RDLCK;
}

bool SaveLease::stat(struct stat *st) const
{
    return m_fd >= 0 && ::fstat(m_fd, st) == 0;
}

int SaveLease::release()
{
    if (m_held)
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    m_held = false;
    // The caller must close this descriptor; the destructor no longer does.
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

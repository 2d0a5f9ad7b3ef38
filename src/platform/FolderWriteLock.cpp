#include "platform/FolderWriteLock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How long a replace waits for a lock another writer holds.
constexpr qint64 kLockWaitMs = 5000;

} // namespace

FolderWriteLock::FolderWriteLock(const QByteArray &dir)
{
    m_fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return; // a folder we may not list: nothing to lock, the swap check still holds
    timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_held = true; // flock unsupported here: proceed unlocked
            return;
        }
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const qint64 waited = qint64(now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (waited >= kLockWaitMs)
            return;
        const timespec pause {0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
}

FolderWriteLock::~FolderWriteLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the flock
}

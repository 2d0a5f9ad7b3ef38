/*
 * Keeps a second daemon off the same cache by holding flock on an open file for as long as the
 * descriptor lives. The pid in the file is only information for the loser; the lock itself
 * decides.
 */
#include "halvornd/server/InstanceLock.h"

#include <QByteArray>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::acquire(int waitMs, qint64 *holder)
{
    const QByteArray path = QFile::encodeName(m_path);
    // O_CLOEXEC keeps the descriptor from programs started by exec, which would otherwise hold the
    // lock after we let go.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    // With waitMs 120 the tries come at 0, 50, 100 and 150 ms; with 0 there is one try.
    for (int waited = 0;; waited += 50) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            break;
        if (waited >= waitMs) {
            if (holder) {
                char buf[32] = {};
                const ssize_t n = ::pread(m_fd, buf, sizeof buf - 1, 0);
                *holder = n > 0 ? QByteArray(buf, int(n)).trimmed().toLongLong() : 0;
            }
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        QThread::msleep(50);
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Emptied first, so that a shorter pid leaves no digits of a longer one behind.
    if (::ftruncate(m_fd, 0) == 0)
        (void)!::pwrite(m_fd, pid.constData(), size_t(pid.size()), 0);
    return true;
}

bool InstanceLock::retake(qint64 *holder)
{
    const QByteArray path = QFile::encodeName(m_path);
    struct stat atPath{};
    struct stat held{};
    if (m_fd >= 0 && ::stat(path.constData(), &atPath) == 0 && ::fstat(m_fd, &held) == 0
        && atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino)
        return true;
    // The old lock stays held until the new one is won, and is put back if that fails.
    const int old = m_fd;
    m_fd = -1;
    if (!acquire(0, holder)) {
        m_fd = old;
        return false;
    }
    if (old >= 0)
        ::close(old);
    return true;
}

void InstanceLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

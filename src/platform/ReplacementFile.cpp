/*
 * Puts new bytes, synced, in a temporary file beside a target and keeps it open, under a write
 * lease when one is granted. make() first tries a nameless file, which makeNameless() fills and
 * then links to a name, and turns to makeNamed() where nameless files are not supported; both
 * write through fill(). Once a file is open, a failed step closes it through release(). Paths that
 * could not be unlinked wait in one process-wide list, guarded by its mutex, for retryRemovals().
 */
#include "platform/ReplacementFile.h"

#include "platform/FileAttributes.h"
#include "platform/SaveLease.h"

#include <QFile>
#include <QList>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::atomic<int> g_replacementCounter{0};

// Reads errno, so it has to run before release() or remove(), whose system calls may change it.
QString replacementErrno(const char *what, const QByteArray &path)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(what), QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
}

QByteArray replacementName(const QByteArray &dir, const QByteArray &target)
{
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    return dir + "/." + name + ".halvorn-" + QByteArray::number(qint64(::getpid())) + '-'
           + QByteArray::number(g_replacementCounter.fetch_add(1)) + ".tmp";
}

bool replacementWriteAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take only part of the bytes, so p and left move on by what it took; EINTR means
    // nothing was taken and the same call is repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Temporary files a failed write could not remove at once (their folder
// was made read-only in between).
struct PendingRemovals
{
    std::mutex mutex;
    QList<QByteArray> paths;
};

PendingRemovals &replacementPending()
{
    static PendingRemovals *pending = new PendingRemovals; // used at exit too
    return *pending;
}

} // namespace

// Gives /a for /a/b, / for /b and . for a bare b. The root needs its own case, since left(0) would
// be empty.
QByteArray ReplacementFile::directoryOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    if (slash == 0)
        return QByteArray("/");
    return file.left(slash);
}

ReplacementFile::~ReplacementFile()
{
    release();
}

bool ReplacementFile::opened() const
{
    // Once another program's open starts to break the lease, F_GETLEASE answers the type it must
    // become, no longer F_WRLCK. False without a lease says nothing about other openers.
    return m_leased && ::fcntl(m_fd, F_GETLEASE) != F_WRLCK;
}

void ReplacementFile::release()
{
    // The lease is let go here rather than with the descriptor: a child
    // forked meanwhile (a program being started on another thread) holds a
    // copy of the descriptor until it execs, and the lease would stay with
    // that copy, on the file now under its final name, holding back whoever
    // opens it.
    if (m_leased)
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_leased = false;
}

bool ReplacementFile::make(const QByteArray &target, const QByteArray &bytes, const FileAttributes *attributes,
                           const std::function<void()> &written, QString *error, mode_t newMode)
{
    // Has to precede the leases taken below: the kernel reports a lease break with SIGIO, whose
    // default action ends the process.
    SaveLease::ignoreBreakSignal();
    const QByteArray dir = directoryOf(target);
    m_fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, attributes ? 0600 : newMode);
    if (m_fd >= 0)
        return makeNameless(dir, target, bytes, attributes, written, error);
    // These errors are taken as no support for nameless files, so a named one is tried; any other,
    // such as EACCES, is final.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *error = replacementErrno("cannot create a temporary file in", dir);
        return false;
    }
    return makeNamed(dir, target, bytes, attributes, written, error, newMode);
}

bool ReplacementFile::fill(const QByteArray &target, const QByteArray &bytes, const FileAttributes *attributes)
{
    if (attributes) {
        const QStringList missed = attributes->applyTo(m_fd);
        if (!missed.isEmpty())
            FileAttributes::logMissed(target, missed);
    }
    // The status is taken after the write so that it has the final size. For a nameless file its
    // link count is still 0.
    return replacementWriteAll(m_fd, bytes) && ::fsync(m_fd) == 0 && ::fstat(m_fd, &m_stat) == 0;
}

bool ReplacementFile::makeNameless(const QByteArray &dir, const QByteArray &target, const QByteArray &bytes,
                                   const FileAttributes *attributes, const std::function<void()> &written,
                                   QString *error)
{
    if (!fill(target, bytes, attributes)) {
        *error = replacementErrno("cannot write a temporary file in", dir);
        release();
        return false;
    }
    if (written)
        written();
    // The open file has no path to link from, so its /proc entry is used; without
    // AT_SYMLINK_FOLLOW linkat() would act on that symbolic link itself.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = replacementName(dir, target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_path = temp;
            // A refused lease is no failure: the file is complete either way, and leased() tells
            // the caller.
            m_leased = ::fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
            return true;
        }
        if (errno != EEXIST) {
            *error = replacementErrno("cannot create", temp);
            release();
            return false;
        }
    }
    release();
    *error = QStringLiteral("cannot create a temporary file in %1").arg(QFile::decodeName(dir));
    return false;
}

bool ReplacementFile::makeNamed(const QByteArray &dir, const QByteArray &target, const QByteArray &bytes,
                                const FileAttributes *attributes, const std::function<void()> &written,
                                QString *error, mode_t newMode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = replacementName(dir, target);
        m_fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, attributes ? 0600 : newMode);
        if (m_fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = replacementErrno("cannot create", temp);
            return false;
        }
        if (!fill(target, bytes, attributes)) {
            *error = replacementErrno("cannot write", temp);
            release();
            // Unlike a nameless file, this one outlives its descriptor and must be unlinked by
            // name.
            remove(temp);
            return false;
        }
        if (written)
            written();
        m_path = temp;
        m_leased = ::fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
        return true;
    }
    *error = QStringLiteral("cannot create a temporary file in %1").arg(QFile::decodeName(dir));
    return false;
}

void ReplacementFile::remove(const QByteArray &path)
{
    if (::unlink(path.constData()) == 0 || errno == ENOENT)
        return;
    static std::once_flag atExit;
    // Registered once, at the first removal that fails, however many follow.
    std::call_once(atExit, [] { std::atexit(retryRemovals); });
    PendingRemovals &pending = replacementPending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    pending.paths.append(path);
}

void ReplacementFile::retryRemovals()
{
    PendingRemovals &pending = replacementPending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    for (auto it = pending.paths.begin(); it != pending.paths.end();) {
        // A path already gone counts as removed; others stay listed for the next try.
        if (::unlink(it->constData()) == 0 || errno == ENOENT)
            it = pending.paths.erase(it);
        else
            ++it;
    }
}

/*
 * Turns a path into a listening descriptor and later takes the file away again. listenOnPath()
 * first runs checkPath(), which has prepareParent() settle the folder and then clears a socket
 * nobody answers on; after that it binds, notes the device and inode of the new file, and listens.
 * That pair of numbers, guarded by m_socketFileMutex, is how removeSocketFile() and
 * socketFileIsOurs() tell this server's file from another at the same path. isServing() stands
 * apart and only asks whether somebody answers on a path.
 */
#include "platform/UnixSocketServer.h"

#include "platform/SocketSupport.h"
#include "platform/UnixSocketAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The socket file of a UnixSocketServer: its folder, a stale or foreign
// socket at its path, the bind, and its removal.

namespace {
using SocketSupport::systemText;

// A socket file outlives the process that bound it, so its presence proves nothing; only a connect
// shows whether somebody listens. The probe is closed with nothing sent, which the server at the
// other end sees as an empty connection.
bool connectsTo(const QString &path)
{
    sockaddr_un addr{};
    if (!UnixSocketAddress::fill(path, addr, nullptr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    } while (rc < 0 && errno == EINTR);
    // A full backlog (EAGAIN) still means somebody listens there.
    const bool answered = rc == 0 || errno == EAGAIN;
    ::close(fd);
    return answered;
}
} // namespace

bool UnixSocketServer::isServing(const QString &path)
{
    struct stat st{};
    // lstat() does not follow links: a symbolic link to a live socket counts as not serving, and
    // so does a regular file, without a connect being tried.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    return connectsTo(path);
}

bool UnixSocketServer::prepareParent(QString *error)
{
    const QString parent = QFileInfo(m_socketPath).absolutePath();
    const QByteArray encoded = QFile::encodeName(parent);
    struct stat st{};
    if (::lstat(encoded.constData(), &st) != 0) {
        // Only a folder that does not exist is made here. Another error, such as a denied search
        // in an ancestor, ends the start, since nothing is then known about what is there.
        if (errno != ENOENT)
            return fail(StartFailure::Directory, QStringLiteral("Cannot inspect %1: %2").arg(parent, systemText(errno)), error);
        // Ancestors get the usual mode; the socket's own folder is private.
        const QString grandParent = QFileInfo(parent).absolutePath();
        if (!QDir().mkpath(grandParent))
            return fail(StartFailure::Directory, QStringLiteral("Cannot create %1").arg(grandParent), error);
        if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
            return fail(StartFailure::Directory, QStringLiteral("Cannot create %1: %2").arg(parent, systemText(errno)), error);
        // The first look left nothing usable in `st`, and after EEXIST the folder is one that
        // somebody else made meanwhile, so the checks below need a fresh look.
        if (::lstat(encoded.constData(), &st) != 0)
            return fail(StartFailure::Directory, QStringLiteral("Cannot inspect %1: %2").arg(parent, systemText(errno)), error);
    }
    // Without secureParent the folder's type, owner and mode are neither checked nor changed.
    if (!m_options.secureParent)
        return true;
    // As `st` comes from lstat(), a symbolic link in the folder's place is turned down here, even
    // one that leads to a directory.
    if (!S_ISDIR(st.st_mode))
        return fail(StartFailure::Directory, QStringLiteral("%1 is not a directory").arg(parent), error);
    if (st.st_uid != ::geteuid())
        return fail(StartFailure::Directory, QStringLiteral("%1 is owned by another user").arg(parent), error);
    // The mask only takes rights away: 0755 & 077 is 055, so the folder goes to 0755 & 0700 =
    // 0700, while one at 0500 passes unchanged.
    if ((st.st_mode & 077) != 0) {
        if (::chmod(encoded.constData(), st.st_mode & 0700) != 0)
            return fail(StartFailure::Directory, QStringLiteral("Cannot restrict %1: %2").arg(parent, systemText(errno)), error);
        warn(QStringLiteral("removed group and other access from %1").arg(parent));
    }
    return true;
}

bool UnixSocketServer::checkPath(QString *error)
{
    sockaddr_un addr{};
    QString message;
    if (!UnixSocketAddress::fill(m_socketPath, addr, &message))
        return fail(StartFailure::Socket, message, error);
    if (!prepareParent(error))
        return false;

    const QByteArray path = QFile::encodeName(m_socketPath);
    struct stat st{};
    if (::lstat(path.constData(), &st) == 0) {
        // The order protects what is at the path: unlink() is reached only by a socket on which
        // the probe got no answer. It has to go because bind() fails with EADDRINUSE on an
        // existing file. ENOENT is fine, as somebody else has then removed it.
        if (!S_ISSOCK(st.st_mode))
            return fail(StartFailure::NotASocket,
                        QStringLiteral("%1 exists and is not a socket; leaving it alone").arg(m_socketPath), error);
        if (connectsTo(m_socketPath))
            return fail(StartFailure::AlreadyServing, QStringLiteral("Another server answers on %1").arg(m_socketPath), error);
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return fail(StartFailure::Bind,
                        QStringLiteral("Cannot remove stale socket %1: %2").arg(m_socketPath, systemText(errno)), error);
    }
    return true;
}

int UnixSocketServer::listenOnPath(QString *error)
{
    if (!checkPath(error))
        return -1;
    sockaddr_un addr{};
    // The result can be ignored: checkPath() has already filled an address from this same path.
    UnixSocketAddress::fill(m_socketPath, addr, nullptr);
    const QByteArray path = QFile::encodeName(m_socketPath);
    struct stat st{};

    // Non-blocking: an accept never waits, even one made on a count of the
    // backlog rather than after poll() (see refuseBeyondBacklog).
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The comma drops the bool from fail(): returned as an int, its false would pass for
    // descriptor 0.
    if (fd < 0)
        return fail(StartFailure::Socket, QStringLiteral("Failed to create socket: %1").arg(systemText(errno)), error), -1;

    {
        // A process ending meanwhile (removeSocketFile on another thread)
        // waits until the file it is to remove is known.
        std::lock_guard socketFile(m_socketFileMutex);
        // umask around bind: the socket file never exists with wider access.
        const mode_t oldMask = ::umask(077);
        const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
        // Kept at once, because the close() below may overwrite errno before the message is built.
        const int bindErr = errno;
        ::umask(oldMask);
        if (bound != 0) {
            ::close(fd);
            return fail(StartFailure::Bind, QStringLiteral("Failed to bind socket %1: %2").arg(m_socketPath, systemText(bindErr)), error), -1;
        }
        ::chmod(path.constData(), 0600);
        // An inode number is unique only within its device, so both are kept.
        if (::stat(path.constData(), &st) == 0) {
            m_socketDev = st.st_dev;
            m_socketIno = st.st_ino;
        }
    }
    if (::listen(fd, SOMAXCONN) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.constData());
        return fail(StartFailure::Listen, QStringLiteral("Failed to listen on %1: %2").arg(m_socketPath, systemText(err)), error), -1;
    }
    // The caller owns the descriptor; keepSocketFile() swaps it into m_listenFd and closes the old
    // one.
    return fd;
}

void UnixSocketServer::removeSocketFile() const
{
    // Only when it is still ours: a newer server may have replaced it meanwhile.
    const QByteArray path = QFile::encodeName(m_socketPath);
    std::lock_guard socketFile(m_socketFileMutex);
    // Tested under the lock: during a bind on another thread this waits and then sees the new
    // inode, not 0.
    if (m_socketIno == 0)
        return; // none bound
    struct stat st{};
    if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode)
        && st.st_dev == m_socketDev && st.st_ino == m_socketIno)
        ::unlink(path.constData());
}

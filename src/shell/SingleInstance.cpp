/*
 * Keeps one process per socket path by pairing a locked file with a Unix socket beside it. start()
 * loops: it tries the lock, listens once it has it, and otherwise connects to the owner and sends
 * a reopen line, which the owner's onConnection() answers and turns into a signal. While
 * listening, a timer compares both files on disk with the device and inode numbers this object
 * knows and makes them again when they differ. The lock comes before the socket everywhere:
 * listen() refuses to run without it, and release() gives it up last.
 */
#include "shell/SingleInstance.h"

#include "platform/RegularFile.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Both sides compare these bytes whole, newline included, so the line ends on the wire are part of
// the protocol.
const QByteArray request = "reopen\n";
const QByteArray answer = "ok\n";

// The kernel supplies the peer's user id, so the peer cannot state one itself. A failed lookup
// counts as another user.
bool samePeerUser(qintptr descriptor)
{
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

void makePrivateFolder(const QString &dir)
{
    // The mode is set just when this call creates the folder; one that already exists keeps the
    // permissions it has.
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Whether the file at `path` is the one with this device and inode.
bool sameFile(const QString &path, quint64 device, quint64 inode)
{
    // lstat looks at the name itself, so a symbolic link put at the path does not pass for the
    // file it points to. A missing file gives false as well.
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && quint64(st.st_dev) == device
        && quint64(st.st_ino) == inode;
}
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (m_keepTimer)
        m_keepTimer->stop();
    // The socket file goes while the lock is still held. Once the lock is free, another start may
    // put its own socket at the same path.
    if (m_server && m_server->isListening()) {
        removeOwnSocketFile();
        m_server->close();
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock
    m_lockFd = -1;
}

QString SingleInstance::defaultSocketPath()
{
    return QDir::homePath() + QStringLiteral("/.cache/tarsel/tarsel.sock");
}

std::chrono::milliseconds SingleInstance::defaultWait()
{
    // Unset, non-numeric and negative values fall back to 10000: "250" gives 250 ms, "-5" gives
    // 10000. Zero is accepted and makes start() try the lock once without asking the owner.
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("TARSEL_INSTANCE_WAIT_MS").toLongLong(&ok);
    return std::chrono::milliseconds(ok && ms >= 0 ? ms : 10000);
}

QString SingleInstance::lockPath() const
{
    // "tarsel.sock" becomes "tarsel.lock"; a path without that ending just gains ".lock".
    QString path = m_socketPath;
    if (path.endsWith(QLatin1String(".sock")))
        path.chop(5);
    return path + QStringLiteral(".lock");
}

bool SingleInstance::tryLock()
{
    if (m_lockFd >= 0)
        return true;
    makePrivateFolder(QFileInfo(m_socketPath).absolutePath());
    // Close-on-exec: the daemons and editors we start must not keep the
    // lock after we end.
    const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Tells start() and keepLockAndSocket() a file that cannot be opened from a lock somebody else
    // holds, since both return false here.
    m_lockUnavailable = fd < 0;
    if (fd < 0)
        return false;
    int rc;
    // A signal may interrupt the call, which says nothing about the lock, so it is tried again.
    // Any other error is treated as a lock held elsewhere.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    // The owner's process id, for the message of a start that gets no answer.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Written after the lock is won, so a start that loses does not wipe the owner's number. If
    // writing fails the lock still counts as taken.
    if (::ftruncate(fd, 0) == 0)
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    return true;
}

qint64 SingleInstance::ownerPid() const
{
    QFile file(lockPath());
    if (!RegularFile::open(file))
        return 0;
    // Text that is not a number converts to 0, so an empty or garbled file reads as no known
    // owner.
    return file.readLine(32).trimmed().toLongLong();
}

bool SingleInstance::askRunningInstanceToReopen(std::chrono::milliseconds timeout) const
{
    if (!QFileInfo::exists(m_socketPath))
        return false;
    // One deadline covers connecting, writing and reading, so the three waits together stay within
    // the timeout.
    QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray reply;
    // The reply may come in pieces; reading goes on until a newline, the deadline, or a wait that
    // brings no data.
    while (!reply.contains('\n') && !deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime())))
        reply += socket.readAll();
    return reply == answer;
}

SingleInstance::Outcome SingleInstance::start(std::chrono::milliseconds wait, QString *message)
{
    QDeadlineTimer deadline(wait);
    for (;;) {
        if (tryLock()) {
            QString error;
            if (listen(&error))
                return Outcome::Owner;
            if (message)
                *message = QStringLiteral("Tarsel cannot listen on %1: %2").arg(m_socketPath, error);
            return Outcome::Failed;
        }
        // Set by the tryLock() just above. Waiting for an owner makes no sense when the lock file
        // itself cannot be opened.
        if (m_lockUnavailable) {
            if (message)
                *message = QStringLiteral("Tarsel cannot create its lock file %1").arg(lockPath());
            return Outcome::Failed;
        }
        // A living owner holds the lock. Its socket may not be there yet (it
        // is starting) or it may be slow to answer (stopped, busy); it is
        // asked until the wait is over. When it ends, its lock comes free and
        // the next round takes it.
        const auto remaining = std::chrono::milliseconds(deadline.remainingTime());
        if (remaining.count() <= 0)
            break;
        // An owner that is stopped can use up all the remaining time in this one call, while a
        // missing socket returns at once and leaves the pacing to the sleep below.
        if (askRunningInstanceToReopen(remaining))
            return Outcome::Reopened;
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    if (message) {
        // The process id is left out when the lock file yields none. A wait of 1500 ms is shown as
        // 1.5 s.
        const qint64 pid = ownerPid();
        *message = QStringLiteral("Tarsel is already running%1 but did not answer within %2 s; "
                                  "this start ends without opening a second Tarsel.")
                       .arg(pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString())
                       .arg(double(wait.count()) / 1000.0);
    }
    return Outcome::OwnerSilent;
}

bool SingleInstance::listen(QString *error)
{
    if (m_lockFd < 0) {
        if (error)
            *error = QStringLiteral("the instance lock is not held");
        return false;
    }
    makePrivateFolder(QFileInfo(m_socketPath).absolutePath());
    // We hold the lock, so a socket file there is an earlier owner's
    // leftover: the new socket takes its place.
    const int fd = bindSocket(error);
    if (fd < 0)
        return false;
    // The server and the timer are made once and reused, because keepLockAndSocket() calls this
    // method again whenever the socket file is lost.
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    }
    // A server listening on a socket that went with its folder stops; it
    // removes only the name it was bound at, which is no longer there.
    m_server->close();
    if (!m_server->listen(qintptr(fd))) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    if (!m_keepTimer) {
        m_keepTimer = new QTimer(this);
        m_keepTimer->setInterval(1000);
        connect(m_keepTimer, &QTimer::timeout, this, &SingleInstance::keepLockAndSocket);
    }
    m_keepTimer->start();
    return true;
}

int SingleInstance::bindSocket(QString *error)
{
    const QByteArray path = QFile::encodeName(m_socketPath);
    // The process id in the name keeps two processes in the same folder from binding the same
    // temporary file.
    const QByteArray temporary =
        QFile::encodeName(QFileInfo(m_socketPath).absolutePath() + QStringLiteral("/.tarsel-%1.sock").arg(::getpid()));
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The equal case is refused too, because the terminating zero needs a byte. The final path is
    // checked as well, since clients must fit it into the same structure.
    if (size_t(temporary.size()) >= sizeof(address.sun_path) || size_t(path.size()) >= sizeof(address.sun_path)) {
        if (error)
            *error = QStringLiteral("the path is too long for a socket");
        return -1;
    }
    std::memcpy(address.sun_path, temporary.constData(), size_t(temporary.size()));
    ::unlink(temporary.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The order matters: the mode is narrowed before the socket listens, and the rename comes
    // last, so the path leads to a socket that already accepts connections. The first step that
    // fails stops the chain.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::chmod(temporary.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0
        || ::rename(temporary.constData(), path.constData()) != 0) {
        // errno is read before the clean-up calls below can change it.
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return -1;
    }
    struct stat st = {};
    // A rename keeps the inode, so these numbers identify the bound file until something else
    // takes the path.
    if (::lstat(path.constData(), &st) == 0) {
        m_socketDevice = quint64(st.st_dev);
        m_socketInode = quint64(st.st_ino);
    }
    return fd;
}

bool SingleInstance::lockFileIsOurs() const
{
    // The lock belongs to the open file, not to its name. After the file is deleted the descriptor
    // still holds a lock, but a new file at the path can be locked by another process.
    struct stat held = {};
    return m_lockFd >= 0 && ::fstat(m_lockFd, &held) == 0 && sameFile(lockPath(), quint64(held.st_dev), quint64(held.st_ino));
}

bool SingleInstance::socketFileIsOurs() const
{
    return sameFile(m_socketPath, m_socketDevice, m_socketInode);
}

void SingleInstance::removeOwnSocketFile()
{
    if (socketFileIsOurs())
        ::unlink(QFile::encodeName(m_socketPath).constData());
}

void SingleInstance::keepLockAndSocket()
{
    if (m_takenOver || m_lockFd < 0 || !m_keepTimer)
        return; // not the instance (yet, or any more)
    if (!lockFileIsOurs()) {
        makePrivateFolder(QFileInfo(m_socketPath).absolutePath());
        // tryLock() returns at once while a descriptor is set, so the old one is put aside. It is
        // closed after the new lock is won and put back if that fails.
        const int held = m_lockFd;
        m_lockFd = -1;
        if (!tryLock()) {
            m_lockFd = held;
            if (m_lockUnavailable)
                return; // no lock file can be made now: looked at again in a second
            // Another start made the lock again before us: it is the
            // instance, and its socket stays where it is.
            m_takenOver = true;
            m_keepTimer->stop();
            const qint64 owner = ownerPid();
            qWarning().noquote() << "[SingleInstance] the instance lock" << lockPath() << "went with its folder and"
                                 << "another Tarsel (process" << owner << ") holds the new one";
            Q_EMIT instanceTakenOver(owner);
            return;
        }
        ::close(held);
        qInfo().noquote() << "[SingleInstance] the instance lock" << lockPath() << "was gone; made it again";
    }
    // Checked after the lock, because listen() needs it and the path may belong to another
    // instance until the lock is settled.
    if (!socketFileIsOurs()) {
        QString error;
        if (listen(&error)) {
            m_socketWarned = false;
            qInfo().noquote() << "[SingleInstance] the socket" << m_socketPath << "was gone; made it again";
        } else if (!std::exchange(m_socketWarned, true)) {
            qWarning().noquote() << "[SingleInstance] the socket" << m_socketPath << "is gone and cannot be made again:"
                                 << error;
        }
    }
}

void SingleInstance::onConnection()
{
    // Several connections may be waiting behind one signal, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!samePeerUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // An unfinished line may still be on its way, so it is waited for, but more than
                // 64 bytes without a newline ends the connection and bounds what a peer can make
                // us buffer.
                if (socket->bytesAvailable() > 64)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == request) {
                socket->write(answer);
                // The answer is pushed out before the signal, since a slow handler would otherwise
                // hold it back while the asking process counts down its deadline.
                socket->flush();
                Q_EMIT reopenRequested();
            }
            // Pending bytes are still sent before the socket closes. An unknown line gets no
            // answer, which the asker takes as a failure.
            socket->disconnectFromServer();
        });
    }
}

#include "moc_SingleInstance.cpp"

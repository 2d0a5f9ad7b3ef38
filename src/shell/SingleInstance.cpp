#include "shell/SingleInstance.h"

#include "platform/RegularFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QByteArray request = "reopen\n";
const QByteArray answer = "ok\n";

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
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
    if (m_server)
        m_server->close();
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
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("TARSEL_INSTANCE_WAIT_MS").toLongLong(&ok);
    return std::chrono::milliseconds(ok && ms >= 0 ? ms : 10000);
}

QString SingleInstance::lockPath() const
{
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
    m_lockUnavailable = fd < 0;
    if (fd < 0)
        return false;
    int rc;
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
    if (::ftruncate(fd, 0) == 0)
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    return true;
}

qint64 SingleInstance::ownerPid() const
{
    QFile file(lockPath());
    if (!RegularFile::open(file))
        return 0;
    return file.readLine(32).trimmed().toLongLong();
}

bool SingleInstance::askRunningInstanceToReopen(std::chrono::milliseconds timeout) const
{
    if (!QFileInfo::exists(m_socketPath))
        return false;
    QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray reply;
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
        if (askRunningInstanceToReopen(remaining))
            return Outcome::Reopened;
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    if (message) {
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
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file there is an earlier owner's leftover.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!samePeerUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == request) {
                socket->write(answer);
                socket->flush();
                Q_EMIT reopenRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

#include "moc_SingleInstance.cpp"

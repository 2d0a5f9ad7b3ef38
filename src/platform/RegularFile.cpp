#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool RegularFile::readFrom(int fd, QByteArray *bytes, qsizetype limit)
{
    char buffer[65536];
    while (bytes->size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes->append(buffer, qsizetype(n));
    }
    return true;
}

int RegularFile::openForReading(const QByteArray &path, struct stat *st)
{
    // O_NONBLOCK: opening a FIFO nobody writes to returns at once instead of
    // waiting for a writer; a regular file reads as usual with it.
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A file our writer is putting in place carries a write lease for the
    // moment it is settled: a non-blocking open answers EWOULDBLOCK then
    // (a FIFO never does), so it is tried again until the lease is let go,
    // which the kernel forces after its lease-break time at the latest.
    for (int tries = 0; fd < 0 && errno == EWOULDBLOCK && tries < 60000; ++tries) {
        ::usleep(1000);
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    }
    if (fd < 0)
        return -1;
    struct stat own {};
    if (::fstat(fd, &own) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(own.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(own.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    if (st)
        *st = own;
    return fd;
}

bool RegularFile::open(QFile &file, QString *error)
{
    const int fd = openForReading(QFile::encodeName(file.fileName()));
    if (fd < 0) {
        const int err = errno;
        if (error)
            *error = err == EINVAL ? QStringLiteral("not a regular file") : errnoText(err);
        errno = err; // for a caller that tells a lasting failure from a passing one
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

RegularFile::Read RegularFile::read(const QString &path)
{
    Read out;
    const int fd = openForReading(QFile::encodeName(path), &out.status);
    if (fd < 0) {
        out.exists = errno != ENOENT;
        out.error = errno == EINVAL ? QStringLiteral("not a regular file") : errnoText(errno);
        return out;
    }
    out.bytes.reserve(qsizetype(out.status.st_size));
    if (!readFrom(fd, &out.bytes)) {
        out.error = errnoText(errno);
        out.bytes.clear();
        ::close(fd);
        return out;
    }
    ::close(fd);
    out.ok = true;
    return out;
}

#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool RegularFile::readFrom(int fd, QByteArray *bytes, qsizetype limit)
{
    // Read straight into room for the whole file: growing the array as the
    // chunks come copies a large file again and again.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes->reserve(bytes->size() + qsizetype(std::min<qint64>(st.st_size, std::min<qint64>(limit, 1LL << 40))) + 1);
    // Each read fills the room already there; the array grows only once it
    // is full (a file that grew since, or one that told no size). Growing
    // it earlier, for a whole chunk of room, would copy the whole file at
    // its last chunk.
    constexpr qsizetype chunk = 65536;
    while (bytes->size() <= limit) {
        const qsizetype at = bytes->size();
        if (bytes->capacity() <= at)
            bytes->reserve(at + std::max(chunk, at / 2));
        const qsizetype room = std::min(chunk, bytes->capacity() - at);
        bytes->resize(at + room);
        const ssize_t n = ::read(fd, bytes->data() + at, size_t(room));
        bytes->resize(at + std::max<qsizetype>(n, 0));
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
    }
    return true;
}

bool RegularFile::readPieces(int fd, const std::function<bool(QByteArrayView piece)> &take)
{
    constexpr size_t size = size_t(1) << 20;
    const std::unique_ptr<char[]> chunk(new char[size]);
    for (;;) {
        const ssize_t n = ::read(fd, chunk.get(), size);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!take(QByteArrayView(chunk.get(), qsizetype(n))))
            return false;
    }
}

RegularFile::Holds RegularFile::holds(int fd, QByteArrayView expected)
{
    qsizetype at = 0;
    bool same = true;
    const bool read = readPieces(fd, [&](QByteArrayView piece) {
        same = at + piece.size() <= expected.size()
               && std::memcmp(expected.data() + at, piece.data(), size_t(piece.size())) == 0;
        at += piece.size();
        return same;
    });
    if (!same)
        return Holds::Other;
    if (!read)
        return Holds::Unreadable;
    return at == expected.size() ? Holds::Same : Holds::Other;
}

RegularFile::Holds RegularFile::holdsWhole(int fd, QByteArrayView expected, const struct stat *st)
{
    struct stat own {};
    if (!st) {
        if (::fstat(fd, &own) != 0)
            return Holds::Unreadable;
        st = &own;
    }
    if (qint64(st->st_size) != qint64(expected.size()))
        return Holds::Other;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return Holds::Unreadable;
    return holds(fd, expected);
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

int RegularFile::openForAppending(const QByteArray &path, mode_t mode, bool followLinks)
{
    const int fd = ::open(path.constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW),
                          mode);
    if (fd < 0)
        return -1;
    struct stat own {};
    const int error = ::fstat(fd, &own) != 0 ? errno : S_ISREG(own.st_mode) ? 0 : EINVAL;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool RegularFile::openToAppend(QFile &file, mode_t mode)
{
    const int fd = openForAppending(QFile::encodeName(file.fileName()), mode);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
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

bool RegularFile::databaseOpenable(const QString &path, QString *why)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString name = path + QLatin1String(suffix);
        struct stat st {};
        if (::stat(QFile::encodeName(name).constData(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            if (why)
                *why = QStringLiteral("%1: %2").arg(name, errnoText(errno));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            if (why)
                *why = QStringLiteral("%1: not a regular file").arg(name);
            return false;
        }
    }
    return true;
}

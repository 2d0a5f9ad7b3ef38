#include "halvornd/org/OrgFileWriter.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_tempCounter{0};

OrgFileFingerprint fromStat(const struct stat &st)
{
    OrgFileFingerprint fp;
    fp.exists = true;
    fp.device = quint64(st.st_dev);
    fp.inode = quint64(st.st_ino);
    fp.size = qint64(st.st_size);
    fp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    return fp;
}

QString errnoText(const char *what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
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

// The file a path names, symbolic links followed; the path itself when it
// does not exist.
QByteArray resolveTarget(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    char buf[PATH_MAX];
    if (::realpath(local.constData(), buf))
        return QByteArray(buf);
    return local;
}

QByteArray directoryOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    if (slash == 0)
        return QByteArray("/");
    return file.left(slash);
}

void syncDirectory(const QByteArray &dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes bytes to a new temporary file beside `target` with the given mode
// and syncs it. Returns the temporary path or an empty array.
QByteArray writeTemp(const QByteArray &target, const QByteArray &bytes, mode_t mode, bool exactMode, QString *error)
{
    const QByteArray dir = directoryOf(target);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = dir + '/' + '.' + name + ".halvorn-" + QByteArray::number(qint64(::getpid())) + '-'
                                + QByteArray::number(g_tempCounter.fetch_add(1)) + ".tmp";
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = errnoText("cannot create", QFile::decodeName(temp));
            return QByteArray();
        }
        bool ok = true;
        if (exactMode && ::fchmod(fd, mode) != 0)
            ok = false;
        ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
        if (!ok && error)
            *error = errnoText("cannot write", QFile::decodeName(temp));
        if (::close(fd) != 0 && ok) {
            ok = false;
            if (error)
                *error = errnoText("cannot write", QFile::decodeName(temp));
        }
        if (!ok) {
            ::unlink(temp.constData());
            return QByteArray();
        }
        return temp;
    }
    if (error)
        *error = QStringLiteral("cannot create a temporary file in %1").arg(QFile::decodeName(dir));
    return QByteArray();
}

} // namespace

QByteArray OrgFileWriter::hash(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

OrgFileFingerprint OrgFileWriter::stat(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return OrgFileFingerprint();
    return fromStat(st);
}

OrgFileWriter::ReadResult OrgFileWriter::read(const QString &path)
{
    ReadResult out;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            out.ok = true;
            out.fingerprint.sha256 = hash(QByteArray());
            return out;
        }
        out.error = errnoText("cannot open", path);
        return out;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        out.error = errnoText("cannot stat", path);
        ::close(fd);
        return out;
    }
    out.fingerprint = fromStat(st);
    out.bytes.reserve(qsizetype(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.error = errnoText("cannot read", path);
            ::close(fd);
            return out;
        }
        if (n == 0)
            break;
        out.bytes.append(buf, n);
    }
    ::close(fd);
    out.fingerprint.sha256 = hash(out.bytes);
    out.ok = true;
    return out;
}

OrgFileWriter::Result OrgFileWriter::write(const QString &path, const OrgFileFingerprint &expected,
                                           const QByteArray &bytes, OrgFileFingerprint *written, QString *error)
{
    if (!expected.exists) {
        const Result r = create(path, bytes, written, error);
        return r == Result::Exists ? Result::Changed : r;
    }
    const QByteArray target = resolveTarget(path);
    const QString targetName = QFile::decodeName(target);
    const QByteArray newHash = hash(bytes);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // 1. The file must still be what was read.
        struct stat st1;
        if (::stat(target.constData(), &st1) != 0)
            return Result::Changed;
        OrgFileFingerprint now = fromStat(st1);
        if (!now.sameStat(expected)) {
            const ReadResult current = read(targetName);
            if (!current.ok) {
                if (error)
                    *error = current.error;
                return Result::Failed;
            }
            if (current.fingerprint.sha256 != expected.sha256)
                return Result::Changed;
        }
        if (newHash == expected.sha256)
            return Result::Unchanged;

        // 2. New bytes to a synced temporary file with the file's mode.
        const QByteArray temp = writeTemp(target, bytes, st1.st_mode & 07777, true, error);
        if (temp.isEmpty())
            return Result::Failed;

        // 3. Still unchanged? Then replace it.
        struct stat st2;
        if (::stat(target.constData(), &st2) != 0 || !fromStat(st2).sameStat(now)) {
            ::unlink(temp.constData());
            continue;
        }
        if (::rename(temp.constData(), target.constData()) != 0) {
            if (error)
                *error = errnoText("cannot replace", targetName);
            ::unlink(temp.constData());
            return Result::Failed;
        }
        syncDirectory(directoryOf(target));
        if (written) {
            *written = stat(targetName);
            written->sha256 = newHash;
        }
        return Result::Written;
    }
    return Result::Changed;
}

OrgFileWriter::Result OrgFileWriter::create(const QString &path, const QByteArray &bytes,
                                            OrgFileFingerprint *written, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat st;
    if (::lstat(target.constData(), &st) == 0)
        return Result::Exists;
    const QByteArray temp = writeTemp(target, bytes, 0666, false, error);
    if (temp.isEmpty())
        return Result::Failed;
    int rc = ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without RENAME_NOREPLACE: link() refuses an existing name too.
        rc = ::link(temp.constData(), target.constData());
        if (rc == 0)
            ::unlink(temp.constData());
    }
    if (rc != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        if (err == EEXIST)
            return Result::Exists;
        errno = err;
        if (error)
            *error = errnoText("cannot create", path);
        return Result::Failed;
    }
    syncDirectory(directoryOf(target));
    if (written) {
        *written = stat(path);
        written->sha256 = hash(bytes);
    }
    return Result::Written;
}

/*
 * Reads org files together with a fingerprint of their state and content, and makes later writes
 * conditional on that fingerprint. A caller reads first, keeps the fingerprint and passes it to
 * write or writeOver, which hand its hash to SafeFileWriter and report a conflict as Changed. The
 * plain reading functions share one opening helper, for which a missing file is a valid, empty
 * result. The other checks look at the file under a lease and compare its state before and after,
 * so that a change during the look makes the answer false.
 */
#include "halvornd/org/OrgFileWriter.h"

#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/SaveLease.h"
#include "platform/Sha256.h"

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

// The function-local static is built on first use, and returning a reference lets the setter
// replace the hook in place.
std::function<void(const QString &path)> &readHook()
{
    static std::function<void(const QString &path)> hook;
    return hook;
}

// Called once the file is open but before its bytes are read, so a test can act in exactly that
// gap. Does nothing while no hook is set.
void announceRead(const QString &path)
{
    if (const auto &hook = readHook())
        hook(path);
}

// Fills in only what stat knows; the content hash is left for the caller. Seconds and nanoseconds
// become one number: 2 s and 5 ns give 2000000005.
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

// Uses errno as it stands at the call, so it must run before close or anything else that may
// overwrite it.
QString errnoText(const char *what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QByteArray OrgFileWriter::hash(const QByteArray &bytes)
{
    return Sha256::digest(bytes);
}

// Any failure, not just a missing file, gives a default fingerprint. No content hash is set even
// on success.
OrgFileFingerprint OrgFileWriter::stat(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return OrgFileFingerprint();
    return fromStat(st);
}

namespace {

// Opens a file for reading: only a regular file, since a FIFO or device put
// in a file's place would block this thread for good. -1 when there is
// nothing to read, with `out` filled in (ok for a missing file).
int openToFingerprint(const QString &path, OrgFileWriter::ReadResult &out)
{
    struct stat st;
    const int fd = RegularFile::openForReading(QFile::encodeName(path), &st);
    if (fd < 0) {
        // A missing file counts as a successful read of nothing, with the hash of empty bytes, so
        // callers can go on to create it.
        if (errno == ENOENT) {
            out.ok = true;
            out.fingerprint.sha256 = OrgFileWriter::hash(QByteArray());
            return -1;
        }
        out.error = errno == EINVAL ? QStringLiteral("cannot open %1: not a regular file").arg(path)
                                    : errnoText("cannot open", path);
        return -1;
    }
    out.fingerprint = fromStat(st);
    return fd;
}

} // namespace

OrgFileWriter::ReadResult OrgFileWriter::fingerprintOf(const QString &path)
{
    ReadResult out;
    const int fd = openToFingerprint(path, out);
    if (fd < 0)
        return out;
    if (!Sha256::digestOfFile(fd, &out.fingerprint.sha256)) {
        out.error = errnoText("cannot read", path);
        // A failed read must not leave a partial hash that could be compared later.
        out.fingerprint.sha256.clear();
        ::close(fd);
        return out;
    }
    ::close(fd);
    out.ok = true;
    return out;
}

namespace {

// Looks at the file through one descriptor under a read lease (where one can
// be had): false when somebody has it open for writing or opens it during the
// look, when it is no regular file, or when `look` (given the descriptor at
// the file's start and its state) or the state after the look says no.
template<typename Look>
bool lookedAtOnce(const QString &path, Look &&look)
{
    const SaveLease lease(QFile::encodeName(path));
    struct stat before {};
    // The order matters: `look` runs only once the lease is held and the file is known to be
    // regular.
    if (lease.busy() || !lease.stat(&before) || !S_ISREG(before.st_mode) || !look(lease.fd(), before))
        return false;
    struct stat after {};
    // Even a successful look is discarded if the lease was broken or the state changed meanwhile,
    // since the bytes seen might then mix two versions.
    return !lease.broken() && lease.stat(&after) && fromStat(after).sameStat(fromStat(before));
}

} // namespace

bool OrgFileWriter::unchangedSince(const QString &path, const OrgFileFingerprint &read)
{
    // The stat comparison comes first, so a file with a different state is rejected without being
    // hashed.
    return read.exists && lookedAtOnce(path, [&read](int fd, const struct stat &st) {
               QByteArray digest;
               return fromStat(st).sameStat(read) && Sha256::digestOfFile(fd, &digest) && digest == read.sha256;
           });
}

bool OrgFileWriter::holds(const QString &path, const QByteArray &bytes)
{
    return lookedAtOnce(path, [&bytes](int fd, const struct stat &st) {
        return RegularFile::holdsWhole(fd, bytes, &st) == RegularFile::Holds::Same;
    });
}

OrgFileWriter::ReadResult OrgFileWriter::readAtOnce(const QString &path, bool *settled)
{
    ReadResult out;
    *settled = lookedAtOnce(path, [&out, &path](int fd, const struct stat &st) {
        announceRead(path);
        out.fingerprint = fromStat(st);
        out.bytes.reserve(qsizetype(st.st_size));
        return SafeFileWriter::readFrom(fd, &out.bytes);
    });
    // Falls back to a plain read, which also replaces anything the failed look had put into `out`.
    // Only a missing file then counts as settled; other bytes may come from a file still being
    // written.
    if (!*settled) {
        out = read(path);
        *settled = out.ok && !out.fingerprint.exists;
        return out;
    }
    // Hashing works on the bytes in memory after the lease is gone, which keeps the lease short.
    out.fingerprint.sha256 = hash(out.bytes);
    out.ok = true;
    return out;
}

// Avoids hashing when the file still holds `known`: a direct comparison suffices and `knownSha256`
// is reused, so it must be the hash of `known`. An ok result with an empty hash means the file was
// readable but differs.
OrgFileWriter::ReadResult OrgFileWriter::fingerprintAgainst(const QString &path, const QByteArray &known,
                                                             const QByteArray &knownSha256)
{
    ReadResult out;
    const int fd = openToFingerprint(path, out);
    if (fd < 0)
        return out;
    const RegularFile::Holds holds = RegularFile::holdsWhole(fd, known);
    if (holds == RegularFile::Holds::Unreadable)
        out.error = errnoText("cannot read", path);
    ::close(fd);
    out.ok = holds != RegularFile::Holds::Unreadable;
    if (holds == RegularFile::Holds::Same)
        out.fingerprint.sha256 = knownSha256;
    return out;
}

void OrgFileWriter::setReadHookForTests(std::function<void(const QString &path)> hook)
{
    readHook() = std::move(hook);
}

OrgFileWriter::ReadResult OrgFileWriter::read(const QString &path)
{
    ReadResult out;
    const int fd = openToFingerprint(path, out);
    if (fd < 0)
        return out;
    announceRead(path);
    const qint64 size = out.fingerprint.size;
    // The size from stat is only a hint for the reservation; the hash below is taken from the
    // bytes actually read.
    out.bytes.reserve(qsizetype(size));
    if (!SafeFileWriter::readFrom(fd, &out.bytes)) {
        out.error = errnoText("cannot read", path);
        out.bytes.clear();
        ::close(fd);
        return out;
    }
    ::close(fd);
    out.fingerprint.sha256 = hash(out.bytes);
    out.ok = true;
    return out;
}

namespace {

// Translates the writer's outcome. `written` is filled only for Written and `error` only for
// Failed, and either may be null.
OrgFileWriter::Result fromSafeWriter(const SafeFileWriter::Result &r, const QByteArray &bytes,
                                     OrgFileFingerprint *written, QString *error)
{
    switch (r.outcome) {
    case SafeFileWriter::Outcome::Written:
        if (written) {
            written->exists = true;
            written->device = r.device;
            written->inode = r.inode;
            written->size = r.size;
            written->mtimeNs = r.mtimeNs;
            written->sha256 = OrgFileWriter::hash(bytes);
        }
        return OrgFileWriter::Result::Written;
    case SafeFileWriter::Outcome::Unchanged:
        return OrgFileWriter::Result::Unchanged;
    case SafeFileWriter::Outcome::Conflict:
        return OrgFileWriter::Result::Changed;
    case SafeFileWriter::Outcome::Exists:
        return OrgFileWriter::Result::Exists;
    case SafeFileWriter::Outcome::Failed:
        break;
    }
    if (error)
        *error = r.error;
    return OrgFileWriter::Result::Failed;
}

} // namespace

OrgFileWriter::Result OrgFileWriter::write(const QString &path, const OrgFileFingerprint &expected,
                                           const QByteArray &bytes, OrgFileFingerprint *written, QString *error)
{
    // The caller saw no file, so one may only be created, not replaced. A file that has appeared
    // since then is reported as Changed, as any other conflict is.
    if (!expected.exists) {
        const Result r = create(path, bytes, written, error);
        return r == Result::Exists ? Result::Changed : r;
    }
    return fromSafeWriter(SafeFileWriter::replaceHashed(path, expected.sha256, bytes), bytes, written, error);
}

OrgFileWriter::Result OrgFileWriter::writeOver(const QString &path, const OrgFileFingerprint &expected,
                                               const QByteArray &basedOn, const QByteArray &bytes,
                                               OrgFileFingerprint *written, QString *error)
{
    // Without an earlier file there are no old bytes to compare, so write takes over and creates
    // it.
    if (!expected.exists)
        return write(path, expected, bytes, written, error);
    return fromSafeWriter(SafeFileWriter::replaceKnown(path, basedOn, expected.sha256, bytes), bytes, written, error);
}

// Here Exists reaches the caller as it is, unlike in write, which turns it into Changed.
OrgFileWriter::Result OrgFileWriter::create(const QString &path, const QByteArray &bytes,
                                            OrgFileFingerprint *written, QString *error)
{
    return fromSafeWriter(SafeFileWriter::create(path, bytes), bytes, written, error);
}

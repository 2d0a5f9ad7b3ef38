#include "platform/SafeFileWriter.h"

#include "platform/FileAttributes.h"
#include "platform/FolderWriteLock.h"
#include "platform/ReplacementFile.h"
#include "platform/LateWriteGuard.h"
#include "platform/RegularFile.h"
#include "platform/SaveLease.h"
#include "platform/Sha256.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = SafeFileWriter::Outcome;
using Result = SafeFileWriter::Result;


QString safeWriterErrno(const char *what, const QByteArray &path)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(what), QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
}

Result outcomeOnly(Outcome outcome, const QString &error = QString())
{
    Result r;
    r.outcome = outcome;
    r.error = error;
    return r;
}

// The file a path names, symbolic links followed; the path itself when it
// does not exist.
QByteArray safeWriterTarget(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    char buf[PATH_MAX];
    if (::realpath(local.constData(), buf))
        return QByteArray(buf);
    return local;
}

// Reads a whole file; false when it cannot be opened or read.
bool safeWriterRead(const QByteArray &path, QByteArray *bytes, struct stat *st = nullptr)
{
    // A regular file only: a FIFO in the file's place would block the writer.
    struct stat own {};
    const int fd = RegularFile::openForReading(path, &own);
    if (fd < 0)
        return false;
    bytes->clear();
    bytes->reserve(qsizetype(own.st_size));
    const bool read = SafeFileWriter::readFrom(fd, bytes);
    ::close(fd);
    if (read && st)
        *st = own;
    return read;
}

// What a replace was based on: the bytes the change was computed on, when
// the caller kept them, and their SHA-256.
struct SafeWriterBase
{
    QByteArray bytes;
    bool hasBytes = false;
    QByteArray sha256;
};

// Whether the regular file at `path` holds exactly `expected`, compared as
// it is read (RegularFile::holds). `st` receives the file's status.
RegularFile::Holds safeWriterHoldsBase(const QByteArray &path, const QByteArray &expected, struct stat *st)
{
    const int fd = RegularFile::openForReading(path, st);
    if (fd < 0)
        return RegularFile::Holds::Unreadable;
    const RegularFile::Holds holds = RegularFile::holdsWhole(fd, expected, st);
    const int err = errno;
    ::close(fd);
    errno = err;
    return holds;
}

void safeWriterSyncDirectory(const QByteArray &dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void safeWriterStamp(Result &r, const struct stat &st)
{
    r.device = quint64(st.st_dev);
    r.inode = quint64(st.st_ino);
    r.size = qint64(st.st_size);
    r.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
}

bool safeWriterExchange(const QByteArray &a, const QByteArray &b)
{
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
}

// The file at `path` is still the inode `st` describes.
bool safeWriterIsInode(const QByteArray &path, const struct stat &st)
{
    struct stat now {};
    return ::lstat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

// Whether some process has the file at `path` open for writing right now
// (a program saving it in place: truncate, then write). A read lease cannot
// be taken on such a file; taking one and letting it go at once costs
// nothing. Where leases are not available (a file of another owner, a file
// system without them) nobody is assumed.
bool safeWriterBeingWritten(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool busy = false;
    SaveLease::ignoreBreakSignal();
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
        busy = errno == EAGAIN || errno == EBUSY;
    ::close(fd);
    return busy;
}

bool safeWriterSameContent(const struct stat &a, const struct stat &b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
           && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Removes the file at `temp`, which was at `target` for a while, and has it
// watched for writes of programs that found it under `target` and open it
// only now (LateWriteGuard). `baseSha256` is what it holds; an empty one
// means: what it holds now.
void safeWriterRemoveWatched(const QByteArray &temp, const QByteArray &target, QByteArray baseSha256,
                             qint64 baseSize, const QByteArray &baseBytes = QByteArray())
{
    int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && baseSha256.isEmpty()) {
        QByteArray bytes;
        if (SafeFileWriter::readFrom(fd, &bytes)) {
            baseSha256 = SafeFileWriter::sha256(bytes);
            baseSize = bytes.size();
        } else {
            ::close(fd);
            fd = -1;
        }
    }
    ReplacementFile::remove(temp);
    LateWriteGuard::watch(fd, target, baseSha256, baseSize, baseBytes);
}

std::function<void(SafeFileWriter::Step, const QByteArray &)> &safeWriterStepHook()
{
    static std::function<void(SafeFileWriter::Step, const QByteArray &)> hook;
    return hook;
}

void safeWriterStep(SafeFileWriter::Step step, const QByteArray &target)
{
    if (const auto &hook = safeWriterStepHook())
        hook(step, target);
}

// Whether `later` holds every line of `earlier`: a save made from it (or
// the same), so that `earlier` is not lost when only `later` stays.
bool safeWriterHoldsLines(const QByteArray &later, const QByteArray &earlier)
{
    const QList<QByteArray> laterLines = later.split('\n');
    const QSet<QByteArray> lines(laterLines.begin(), laterLines.end());
    for (const QByteArray &line : earlier.split('\n'))
        if (!lines.contains(line))
            return false;
    return true;
}

// The lines of `save` that are in neither `base` nor `ours`: what another
// program added in a save made while a replace of `base` by `ours` ran.
QList<QByteArray> safeWriterOwnLines(const QByteArray &save, const QByteArray &base, const QByteArray &ours)
{
    const QList<QByteArray> baseLines = base.split('\n');
    const QList<QByteArray> ourLines = ours.split('\n');
    QSet<QByteArray> known(baseLines.begin(), baseLines.end());
    known.unite(QSet<QByteArray>(ourLines.begin(), ourLines.end()));
    QList<QByteArray> own;
    for (const QByteArray &line : save.split('\n'))
        if (!known.contains(line))
            own.append(line);
    return own;
}

// A program that opened our file while it was under the name waits in its
// open() for our write lease. When the replace was undone, the file it is
// about to read or write is given what is under the name now (another
// program's save), so it goes on from that rather than from bytes that were
// never confirmed; then the lease is let go. True when the file was given
// other bytes.
bool safeWriterSettleWaiting(ReplacementFile &ours, const QByteArray &target)
{
    bool rewritten = false;
    if (ours.opened() && !safeWriterIsInode(target, ours.stat())) {
        QByteArray now;
        if (safeWriterRead(target, &now)) {
            rewritten = ::pwrite(ours.fd(), now.constData(), size_t(now.size()), 0) == ssize_t(now.size())
                        && ::ftruncate(ours.fd(), now.size()) == 0;
        }
    }
    ours.release();
    return rewritten;
}

// Puts the other program's save (now at `ours.path()`, our bytes at `target`)
// back in place. When it saved once more in between (our file is no longer
// at `target`), the exchange is repeated until its latest save is in place.
// `base` is what the replace was based on.
void safeWriterRestore(const QByteArray &target, ReplacementFile &ours, const QByteArray &base, const QByteArray &bytes)
{
    const QByteArray &temp = ours.path();
    // Their save, whatever name it has later.
    const int theirs = ::open(temp.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    safeWriterStep(SafeFileWriter::Step::BeforeRestore, target);
    if (!safeWriterExchange(temp, target)) {
        if (theirs >= 0)
            ::close(theirs);
        // The name is gone (the other program removed the file) or the
        // folder no longer lets it be changed: their save stays, under the
        // name where it is free, else beside it.
        ours.release();
        if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0)
            LateWriteGuard::moveBeside(target, temp,
                                       QStringLiteral("another program saved the file while it was replaced, and "
                                                      "its save could not be put back under the name"));
        return;
    }
    if (!safeWriterIsInode(temp, ours.stat())) {
        if (theirs >= 0)
            ::close(theirs);
        // It saved once more over our file, which is gone: `target` now holds
        // the earlier of its two saves and `temp` the later one.
        safeWriterStep(SafeFileWriter::Step::BetweenRestoreExchanges, target);
        if (!safeWriterExchange(temp, target)) {
            // It removed the file meanwhile: its later save is kept beside
            // it, not removed with our temporary file.
            ours.release();
            LateWriteGuard::moveBeside(
                target, temp, QStringLiteral("another program saved the file twice and removed it while it was replaced"));
            return;
        }
        safeWriterSettleWaiting(ours, target);
        // Its later save may have been built on our bytes rather than on its
        // earlier save (an editor that re-read the file where it could not
        // be held back): the earlier one is then kept beside the file, as
        // the late-write guard keeps saves.
        QByteArray earlier, later;
        if (safeWriterRead(temp, &earlier) && safeWriterRead(target, &later) && !safeWriterHoldsLines(later, earlier)) {
            LateWriteGuard::moveBeside(target, temp,
                                       QStringLiteral("another program saved the file twice while it was replaced, "
                                                      "the second time without what it saved the first time"));
            return;
        }
        safeWriterRemoveWatched(temp, target, QByteArray(), 0);
        return;
    }
    // Our file was under the name for a moment. Where the lease held back
    // whoever opened it, they now find their save in it; nobody could have
    // read our bytes.
    const bool held = ours.leased();
    const bool rewritten = safeWriterSettleWaiting(ours, target);
    // A program may have found it there and open it only now, or write into
    // it once let go.
    if (rewritten)
        safeWriterRemoveWatched(temp, target, QByteArray(), 0);
    else
        safeWriterRemoveWatched(temp, target, SafeFileWriter::sha256(bytes), bytes.size());
    // Without a lease a program may have read our bytes then, and its next
    // save, made from them, lacks what it saved just before: that save is
    // watched for a while, to be kept beside the file should the file under
    // the name lose its lines.
    QByteArray saved;
    if (!held && theirs >= 0 && SafeFileWriter::readFrom(theirs, &saved)) {
        const QList<QByteArray> own = safeWriterOwnLines(saved, base, bytes);
        if (!own.isEmpty()) {
            LateWriteGuard::watchRestored(theirs, target, own);
            return;
        }
    }
    if (theirs >= 0)
        ::close(theirs);
}

// Whether the file an exchange swapped out (now at `swapped`) is what the
// change was based on. Until this is settled our bytes are in place without
// being confirmed, so it is kept to a few system calls: it must be the very
// file checked before (same inode, size and modification time) that nobody
// is writing in place. Only another file is read and compared by content.
bool safeWriterSwappedOutIsBase(const QByteArray &swapped, const SaveLease &lease, const struct stat &before,
                                const SafeWriterBase &base)
{
    struct stat out {};
    if (::lstat(swapped.constData(), &out) != 0 || lease.broken() || safeWriterBeingWritten(swapped))
        return false;
    if (safeWriterSameContent(out, before))
        return true;
    QByteArray swappedOut;
    struct stat outAfter {};
    const bool holdsBase = base.hasBytes ? safeWriterHoldsBase(swapped, base.bytes, &out) == RegularFile::Holds::Same
                                         : safeWriterRead(swapped, &swappedOut, &out)
                                               && SafeFileWriter::sha256(swappedOut) == base.sha256;
    return holdsBase && ::lstat(swapped.constData(), &outAfter) == 0 && safeWriterSameContent(out, outAfter);
}

// Why the file at `target`, described by `st`, is not to be written: its
// owner made it read-only (whoever we are, root included, as an editor
// refuses), or we may not write it. Empty: it may be.
QString safeWriterRefusal(const QByteArray &target, const struct stat &st)
{
    if (!(st.st_mode & S_IWUSR))
        return QStringLiteral("%1 is read-only (its owner cannot write it)").arg(QFile::decodeName(target));
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        return QStringLiteral("%1 is not writable by this user").arg(QFile::decodeName(target));
    return QString();
}

// Step 1 of a replace: whether the file at `target` still holds what the
// change was based on (Written: it does; `current` receives those bytes and
// `before` the file's status).
Outcome safeWriterCheckBase(const QByteArray &target, const SafeWriterBase &base, QByteArray *current,
                            struct stat *before)
{
    if (base.hasBytes) {
        // Compared as read, against the bytes the caller kept: a large file
        // is neither held twice nor hashed.
        switch (safeWriterHoldsBase(target, base.bytes, before)) {
        case RegularFile::Holds::Same:
            *current = base.bytes;
            return Outcome::Written;
        case RegularFile::Holds::Other:
            return Outcome::Conflict;
        case RegularFile::Holds::Unreadable:
            return errno == ENOENT ? Outcome::Conflict : Outcome::Failed;
        }
    }
    if (!safeWriterRead(target, current, before))
        return errno == ENOENT ? Outcome::Conflict : Outcome::Failed;
    return SafeFileWriter::sha256(*current) == base.sha256 ? Outcome::Written : Outcome::Conflict;
}

Result safeWriterReplace(const QString &path, const SafeWriterBase &base, const QByteArray &bytes)
{
    const QByteArray &basedOnSha256 = base.sha256;
    ReplacementFile::retryRemovals();
    const QByteArray target = safeWriterTarget(path);
    FolderWriteLock lock(ReplacementFile::directoryOf(target));
    if (!lock.acquired())
        return outcomeOnly(Outcome::Conflict, QStringLiteral("%1 is being written by another program").arg(path));

    // 1. The file must still be what the change was based on.
    QByteArray current;
    struct stat before {};
    const Outcome based = safeWriterCheckBase(target, base, &current, &before);
    if (based == Outcome::Failed)
        return outcomeOnly(Outcome::Failed, safeWriterErrno("cannot read", target));
    if (based != Outcome::Written)
        return outcomeOnly(based);
    if (current == bytes)
        return outcomeOnly(Outcome::Unchanged);
    const QString refusal = safeWriterRefusal(target, before);
    if (!refusal.isEmpty())
        return outcomeOnly(Outcome::Failed, refusal);
    FileAttributes attributes;
    QStringList unreadable;
    if (!attributes.read(target, &unreadable))
        return outcomeOnly(errno == ENOENT ? Outcome::Conflict : Outcome::Failed, safeWriterErrno("cannot read", target));
    if (!unreadable.isEmpty())
        FileAttributes::logMissed(target, unreadable);

    // 2. The new bytes in a synced temporary file with the file's owner,
    // group, mode and extended attributes.
    ReplacementFile temp;
    QString error;
    if (!temp.make(target, bytes, &attributes, [&target] { safeWriterStep(SafeFileWriter::Step::TemporaryWritten, target); },
                   &error))
        return outcomeOnly(Outcome::Failed, error);

    // 3. A last look right before the exchange (the sync above takes a
    // while): the file must not have changed since it was checked. This keeps
    // the moment in which the new bytes are in place but not yet confirmed
    // as short as it can be.
    SaveLease lease(target);
    struct stat justBefore {};
    const bool checked = lease.held() ? lease.stat(&justBefore) : ::stat(target.constData(), &justBefore) == 0;
    if (!checked || lease.busy() || !safeWriterSameContent(justBefore, before)
        || !safeWriterIsInode(target, justBefore)) {
        temp.release();
        ReplacementFile::remove(temp.path());
        return outcomeOnly(Outcome::Conflict);
    }

    // 4. Exchange, then look at what was swapped out.
    safeWriterStep(SafeFileWriter::Step::BeforeExchange, target);
    if (!safeWriterExchange(temp.path(), target)) {
        const int err = errno;
        if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
            temp.release();
            ReplacementFile::remove(temp.path());
            errno = err;
            return outcomeOnly(err == ENOENT ? Outcome::Conflict : Outcome::Failed,
                               safeWriterErrno("cannot replace", target));
        }
        // No exchange on this file system: rename right after the last check.
        const bool renamed = ::rename(temp.path().constData(), target.constData()) == 0;
        const QString message = renamed ? QString() : safeWriterErrno("cannot replace", target);
        temp.release();
        if (!renamed) {
            ReplacementFile::remove(temp.path());
            return outcomeOnly(Outcome::Failed, message);
        }
        // The leased file is the one the rename removed; it is watched as
        // below.
        LateWriteGuard::watch(lease.release(), target, basedOnSha256, qint64(before.st_size), base.bytes);
    } else {
        if (!safeWriterSwappedOutIsBase(temp.path(), lease, before, base)) {
            safeWriterRestore(target, temp, current, bytes);
            safeWriterSyncDirectory(ReplacementFile::directoryOf(target));
            return outcomeOnly(Outcome::Conflict);
        }
        // What was swapped out holds what the change was based on. A program
        // that looked the name up before the exchange may still open it,
        // past every check above, and write where nobody reads: it is
        // watched a while longer and such a write carried over. Whoever
        // opened the new file meanwhile may go on.
        temp.release();
        safeWriterRemoveWatched(temp.path(), target, basedOnSha256, qint64(before.st_size), base.bytes);
    }
    safeWriterSyncDirectory(ReplacementFile::directoryOf(target));
    Result r;
    r.outcome = Outcome::Written;
    safeWriterStamp(r, temp.stat());
    return r;
}

} // namespace

bool SafeFileWriter::readFrom(int fd, QByteArray *bytes)
{
    return RegularFile::readFrom(fd, bytes);
}

QByteArray SafeFileWriter::sha256(const QByteArray &bytes)
{
    return Sha256::digest(bytes);
}

void SafeFileWriter::setStepHookForTests(std::function<void(Step, const QByteArray &target)> hook)
{
    safeWriterStepHook() = std::move(hook);
}

void SafeFileWriter::settleLateWrites()
{
    LateWriteGuard::settle();
}

bool SafeFileWriter::isBeingWritten(const QString &path)
{
    return safeWriterBeingWritten(QFile::encodeName(path));
}

SafeFileWriter::Result SafeFileWriter::replace(const QString &path, const QByteArray &basedOn,
                                               const QByteArray &bytes)
{
    return safeWriterReplace(path, SafeWriterBase{basedOn, true, sha256(basedOn)}, bytes);
}

SafeFileWriter::Result SafeFileWriter::replaceHashed(const QString &path, const QByteArray &basedOnSha256,
                                                     const QByteArray &bytes)
{
    return safeWriterReplace(path, SafeWriterBase{QByteArray(), false, basedOnSha256}, bytes);
}

SafeFileWriter::Result SafeFileWriter::replaceKnown(const QString &path, const QByteArray &basedOn,
                                                    const QByteArray &basedOnSha256, const QByteArray &bytes)
{
    return safeWriterReplace(path, SafeWriterBase{basedOn, true, basedOnSha256}, bytes);
}

SafeFileWriter::Result SafeFileWriter::create(const QString &path, const QByteArray &bytes, mode_t mode)
{
    ReplacementFile::retryRemovals();
    const QByteArray target = QFile::encodeName(path);
    FolderWriteLock lock(ReplacementFile::directoryOf(target));
    if (!lock.acquired())
        return outcomeOnly(Outcome::Conflict, QStringLiteral("%1 is being written by another program").arg(path));
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0)
        return outcomeOnly(Outcome::Exists);
    ReplacementFile temp;
    QString error;
    if (!temp.make(target, bytes, nullptr, {}, &error, mode))
        return outcomeOnly(Outcome::Failed, error);
    temp.release();
    int rc = ::renameat2(AT_FDCWD, temp.path().constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without RENAME_NOREPLACE: link() refuses an existing name too.
        rc = ::link(temp.path().constData(), target.constData());
        if (rc == 0)
            ReplacementFile::remove(temp.path());
    }
    if (rc != 0) {
        const int err = errno;
        ReplacementFile::remove(temp.path());
        if (err == EEXIST)
            return outcomeOnly(Outcome::Exists);
        errno = err;
        return outcomeOnly(Outcome::Failed, safeWriterErrno("cannot create", target));
    }
    safeWriterSyncDirectory(ReplacementFile::directoryOf(target));
    Result r;
    r.outcome = Outcome::Written;
    safeWriterStamp(r, temp.stat());
    return r;
}

bool SafeFileWriter::isTemporaryName(const QString &fileName, qint64 *pid)
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.halvorn-(\\d+)-\\d+\\.tmp$"));
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return false;
    if (pid)
        *pid = m.captured(1).toLongLong();
    return true;
}

int SafeFileWriter::removeStaleTemporaries(const QString &dir)
{
    int removed = 0;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        qint64 pid = 0;
        if (!isTemporaryName(name, &pid) || pid <= 0 || pid > INT_MAX)
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // its writer may still be at work
        if (QFile::remove(dir + QLatin1Char('/') + name))
            ++removed;
    }
    return removed;
}

#include "platform/LateWriteGuard.h"

#include "platform/LateWriteRecord.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/SaveLease.h"
#include "platform/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long a removed file is watched after its replace. The open it waits
// for was already past the name when the replace began, so it is a matter of
// the scheduler: a few seconds cover a machine under very heavy load.
constexpr auto kGrace = std::chrono::seconds(5);
// How much longer, at most, a file somebody keeps open for writing is waited
// for; while a settle() runs (at exit), how long at most.
constexpr auto kLongestWait = std::chrono::seconds(30);
constexpr auto kSettleWait = std::chrono::seconds(2);
constexpr auto kPause = std::chrono::milliseconds(20);
// Each watched file holds a descriptor: past this many, the oldest is looked
// at at once (a program writing many files in a row must not run out).
constexpr size_t kMostWatched = 64;
// Before a copy is kept, the files beside it are looked at for what it
// holds: at most this many, each at most this large.
constexpr int kMostLookedAt = 200;
constexpr qint64 kLargestLookedAt = 16 * 1024 * 1024;

struct WatchedFile
{
    int fd = -1;
    QByteArray target;
    QByteArray baseSha256;
    qint64 baseSize = 0;
    // The base's bytes, when the replace had them: compared as read.
    QByteArray baseBytes;
    // A save put back under the name (watchRestored): the lines it added.
    bool restored = false;
    QList<QByteArray> ownLines;
    Clock::time_point due;
};

// Whether some process has the file open for writing: no read lease can be
// taken on it then (taking one and letting it go at once costs nothing).
bool lateWriteBeingWritten(int fd)
{
    SaveLease::ignoreBreakSignal();
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN || errno == EBUSY;
}

// All the file holds, from its start.
bool lateWriteReadAll(int fd, QByteArray *bytes)
{
    bytes->clear();
    return ::lseek(fd, 0, SEEK_SET) == 0 && SafeFileWriter::readFrom(fd, bytes);
}

// Base bytes kept by watched files, all together at most this many: past
// it a file is read whole and hashed instead, as without them.
constexpr qint64 kMostBaseBytesKept = 128 * 1024 * 1024;
std::atomic<qint64> &lateWriteBaseBytesKept()
{
    static std::atomic<qint64> kept{0};
    return kept;
}

// Whether the open file holds exactly `base`, compared as it is read: the
// usual answer (nobody wrote into the removed file) without room for all of
// it or a digest.
bool lateWriteHoldsBase(int fd, const QByteArray &base)
{
    return RegularFile::holdsWhole(fd, base) == RegularFile::Holds::Same;
}

// The name of the n-th file kept beside `target` in this second.
QString lateWriteBesideName(const QByteArray &target, int n)
{
    const QString base = QFile::decodeName(target) + QStringLiteral(".late-write-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
}

struct LateWriteFolders
{
    std::mutex mutex;
    QStringList folders;
};

LateWriteFolders &lateWriteFolders()
{
    static LateWriteFolders *folders = new LateWriteFolders; // used at exit too
    return *folders;
}

QStringList lateWriteAlsoLookIn()
{
    LateWriteFolders &f = lateWriteFolders();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.folders;
}

// Whether every line of `bytes` is found in the file under the name or in
// another file beside it (another org file, a copy kept before): then
// nothing of it would be lost without a copy, and none is made. Files beside
// it are looked at within bounds.
bool lateWriteFoundElsewhere(const QByteArray &target, const QByteArray &bytes, const QByteArray &except = {})
{
    QList<QByteArray> wanted = bytes.split('\n');
    QSet<QByteArray> missing(wanted.begin(), wanted.end());
    const auto strike = [&missing](const QByteArray &file) {
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0)
            return;
        struct stat st {};
        QByteArray held;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestLookedAt
            && SafeFileWriter::readFrom(fd, &held)) {
            for (const QByteArray &line : held.split('\n'))
                missing.remove(line);
        }
        ::close(fd);
    };
    strike(target);
    const qsizetype slash = target.lastIndexOf('/');
    if (missing.isEmpty() || slash < 0)
        return missing.isEmpty();
    const QByteArray dir = slash == 0 ? QByteArray("/") : target.left(slash);
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return false;
    int looked = 0;
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.') || (e->d_type != DT_REG && e->d_type != DT_UNKNOWN))
            continue;
        const QByteArray file = (dir == "/" ? dir : dir + '/') + name;
        if (file == target || file == except)
            continue;
        if (++looked > kMostLookedAt)
            break;
        strike(file);
        if (missing.isEmpty())
            break;
    }
    ::closedir(d);
    // The org files of the folders the program named (a GTD tree, where a
    // moved entry may be in another folder).
    for (const QString &root : lateWriteAlsoLookIn()) {
        QDirIterator it(root, {QStringLiteral("*.org")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (!missing.isEmpty() && looked <= kMostLookedAt * 10 && it.hasNext()) {
            const QByteArray file = QFile::encodeName(it.next());
            if (file == target || file == except)
                continue;
            ++looked;
            strike(file);
        }
    }
    return missing.isEmpty();
}

// Says in the system log that what another program wrote needs no copy.
QString lateWriteNoCopy(const QByteArray &target, const QString &what)
{
    SystemLog::write(SystemLog::Level::Notice,
                     QStringLiteral("%1: %2; all it wrote is in the file or beside it, so no copy is kept")
                         .arg(QFile::decodeName(target), what));
    return QString();
}

// Keeps `bytes` in a new file beside `target`; the file's name, or an empty
// string when none could be made.
QString lateWriteKeepBeside(const QByteArray &target, const QByteArray &bytes, QString *error)
{
    for (int n = 0; n < 100; ++n) {
        const QString name = lateWriteBesideName(target, n);
        const SafeFileWriter::Result r = SafeFileWriter::create(name, bytes);
        if (r.written())
            return name;
        if (r.outcome != SafeFileWriter::Outcome::Exists) {
            *error = r.error;
            return QString();
        }
    }
    *error = QStringLiteral("no free name");
    return QString();
}

// Moves the file `file` beside `target` under a name of its own, without a
// copy and never over another file; the new name, or an empty string.
QString lateWriteMoveBeside(const QByteArray &target, const QByteArray &file, QString *error)
{
    for (int n = 0; n < 100; ++n) {
        const QString name = lateWriteBesideName(target, n);
        if (::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, QFile::encodeName(name).constData(), RENAME_NOREPLACE) == 0)
            return name;
        if (errno != EEXIST) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return QString();
        }
    }
    *error = QStringLiteral("no free name");
    return QString();
}

// Says in the system log what was kept where, or that it could not be.
QString lateWriteReport(const QByteArray &target, const QString &kept, const QString &what, qint64 size,
                        const QString &error)
{
    const QString path = QFile::decodeName(target);
    if (!kept.isEmpty()) {
        SystemLog::write(SystemLog::Level::Warning, QStringLiteral("%1: %2; what it wrote is kept in %3").arg(path, what, kept));
        // Tarsel tells the user.
        if (!LateWriteRecord::add(kept))
            SystemLog::write(SystemLog::Level::Error,
                             QStringLiteral("cannot add %1 to %2").arg(kept, LateWriteRecord::path()));
    }
    else
        SystemLog::write(SystemLog::Level::Error,
                         QStringLiteral("%1: %2, and its %3 bytes could not be kept: %4").arg(path, what).arg(size).arg(error));
    return kept;
}

// Appends `extra` to the file now at `target`; false when it cannot be done
// (the file is gone, or keeps changing).
bool lateWriteAppend(const QByteArray &target, const QByteArray &extra)
{
    const QString path = QFile::decodeName(target);
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Only a regular file is read and added to: a FIFO or device under
        // the name now would hold this thread, and with it the shutdown. A
        // regular file under a write lease answers a non-blocking open with
        // EWOULDBLOCK (a FIFO never does): it is then opened as before,
        // waiting for the lease to be let go.
        int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && errno == EWOULDBLOCK)
            fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        QByteArray current;
        const bool read = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && SafeFileWriter::readFrom(fd, &current);
        if (fd >= 0)
            ::close(fd);
        if (!read)
            return false;
        const SafeFileWriter::Result r = SafeFileWriter::replace(path, current, current + extra);
        if (r.written())
            return true;
        if (r.outcome != SafeFileWriter::Outcome::Conflict)
            return false;
        std::this_thread::sleep_for(kPause);
    }
    return false;
}

// The last look at a watched file: whatever was written into it since it was
// removed goes where it can be seen.
void lateWriteExamine(const WatchedFile &file, Clock::time_point waitUntil)
{
    while (lateWriteBeingWritten(file.fd) && Clock::now() < waitUntil)
        std::this_thread::sleep_for(kPause);
    if (!file.baseBytes.isNull()) {
        const bool unchanged = lateWriteHoldsBase(file.fd, file.baseBytes);
        lateWriteBaseBytesKept() -= file.baseBytes.size();
        if (unchanged) {
            ::close(file.fd);
            return;
        }
    }
    QByteArray now;
    const bool read = lateWriteReadAll(file.fd, &now);
    ::close(file.fd);
    if (!read || (now.size() == file.baseSize && SafeFileWriter::sha256(now) == file.baseSha256))
        return;
    const QString path = QFile::decodeName(file.target);
    if (now.size() > file.baseSize && SafeFileWriter::sha256(now.left(file.baseSize)) == file.baseSha256) {
        const QByteArray extra = now.mid(file.baseSize);
        if (lateWriteAppend(file.target, extra)) {
            SystemLog::write(SystemLog::Level::Notice,
                             QStringLiteral("%1: %2 bytes another program appended while the file was replaced "
                                            "were added at its end")
                                 .arg(path)
                                 .arg(extra.size()));
            return;
        }
        now = extra;
    }
    LateWriteGuard::keepBeside(file.target, now, QStringLiteral("another program wrote into the file while it was replaced"));
}

// The last look at a save a replace put back: when the file under the name
// is now another one holding none of the lines the save added, the save was
// overwritten by one made from the replace's bytes, and is kept beside.
void lateWriteExamineRestored(const WatchedFile &file)
{
    struct stat own {};
    const bool known = ::fstat(file.fd, &own) == 0;
    QByteArray current;
    struct stat now {};
    const int fd = ::open(file.target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool lost = false;
    if (known && fd >= 0 && ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode)
        && (now.st_dev != own.st_dev || now.st_ino != own.st_ino)
        && SafeFileWriter::readFrom(fd, &current)) {
        const QList<QByteArray> lines = current.split('\n');
        const QSet<QByteArray> present(lines.begin(), lines.end());
        lost = std::none_of(file.ownLines.begin(), file.ownLines.end(),
                            [&present](const QByteArray &line) { return present.contains(line); });
    }
    if (fd >= 0)
        ::close(fd);
    QByteArray saved;
    if (lost && lateWriteReadAll(file.fd, &saved))
        LateWriteGuard::keepBeside(file.target, saved,
                                   QStringLiteral("another program saved the file again from bytes it read while a "
                                                  "replace was undone, without what it had saved just before"));
    ::close(file.fd);
}

// The watched files of a process and the thread that looks at them.
struct LateWriteState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<WatchedFile> files;
    bool running = false;
    bool stopping = false;
    int settling = 0;
    int busy = 0;
};

// Looks at the watched files when they are due, on a thread of its own.
class LateWriteWatcher
{
public:
    static LateWriteWatcher &instance()
    {
        static LateWriteWatcher watcher;
        return watcher;
    }

    void add(WatchedFile file)
    {
        LateWriteState &s = *m_state;
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.running) {
            s.running = true;
            std::thread([&s] { run(s); }).detach();
        }
        if (s.files.size() >= kMostWatched)
            s.files.front().due = Clock::now();
        s.files.push_back(std::move(file));
        s.wake.notify_all();
    }

    // Watches the file open at `fd` (taken over; nothing for a negative
    // one), once at `target`, looked at after the grace period.
    void addDue(int fd, const QByteArray &target, WatchedFile file)
    {
        if (fd < 0)
            return;
        file.fd = fd;
        file.target = target;
        file.due = Clock::now() + kGrace;
        add(std::move(file));
    }

    void settle()
    {
        LateWriteState &s = *m_state;
        std::unique_lock<std::mutex> lock(s.mutex);
        ++s.settling;
        s.wake.notify_all();
        s.idle.wait(lock, [&s] { return s.files.empty() && s.busy == 0; });
        --s.settling;
    }

    // At exit: a last look at every file, then the thread ends.
    ~LateWriteWatcher()
    {
        LateWriteState &s = *m_state;
        std::unique_lock<std::mutex> lock(s.mutex);
        if (!s.running)
            return;
        s.stopping = true;
        ++s.settling;
        s.wake.notify_all();
        s.idle.wait(lock, [&s] { return !s.running; });
    }

private:
    LateWriteWatcher() : m_state(new LateWriteState)
    {
        // A child a fork made has none of the parent's threads, and its copy
        // of the mutex and conditions may be in any state: it starts afresh
        // (the parent's files are the parent's to look at).
        ::pthread_atfork(nullptr, nullptr, [] { instance().m_state = new LateWriteState; });
    }

    static void run(LateWriteState &s)
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        for (;;) {
            if (s.files.empty()) {
                if (s.stopping)
                    s.running = false;
                s.idle.notify_all();
                if (s.stopping)
                    return;
                s.wake.wait(lock);
                continue;
            }
            auto next = s.files.begin();
            for (auto it = s.files.begin(); it != s.files.end(); ++it) {
                if (it->due < next->due)
                    next = it;
            }
            const Clock::time_point now = Clock::now();
            if (s.settling == 0 && next->due > now) {
                s.wake.wait_until(lock, next->due);
                continue;
            }
            const WatchedFile file = std::move(*next);
            s.files.erase(next);
            const Clock::time_point waitUntil = now + (s.settling > 0 ? kSettleWait : kLongestWait);
            ++s.busy;
            lock.unlock();
            if (file.restored)
                lateWriteExamineRestored(file);
            else
                lateWriteExamine(file, waitUntil);
            lock.lock();
            --s.busy;
        }
    }

    // Never freed: the thread may still be letting go of its mutex when the
    // process exits.
    LateWriteState *m_state;
};

} // namespace

void LateWriteGuard::watch(int fd, const QByteArray &target, const QByteArray &baseSha256, qint64 baseSize,
                           const QByteArray &baseBytes)
{
    WatchedFile file;
    file.baseSha256 = baseSha256;
    file.baseSize = baseSize;
    if (fd >= 0 && !baseBytes.isNull() && baseBytes.size() == baseSize) {
        if ((lateWriteBaseBytesKept() += baseSize) <= kMostBaseBytesKept)
            file.baseBytes = baseBytes;
        else
            lateWriteBaseBytesKept() -= baseSize;
    }
    LateWriteWatcher::instance().addDue(fd, target, std::move(file));
}

void LateWriteGuard::watchRestored(int fd, const QByteArray &target, const QList<QByteArray> &ownLines)
{
    WatchedFile file;
    file.restored = true;
    file.ownLines = ownLines;
    LateWriteWatcher::instance().addDue(fd, target, std::move(file));
}

void LateWriteGuard::alsoLookIn(const QStringList &folders)
{
    LateWriteFolders &f = lateWriteFolders();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.folders = folders;
}

void LateWriteGuard::settle()
{
    LateWriteWatcher::instance().settle();
}

QString LateWriteGuard::keepBeside(const QByteArray &target, const QByteArray &bytes, const QString &what)
{
    if (lateWriteFoundElsewhere(target, bytes))
        return lateWriteNoCopy(target, what);
    QString error;
    const QString kept = lateWriteKeepBeside(target, bytes, &error);
    return lateWriteReport(target, kept, what, bytes.size(), error);
}

QString LateWriteGuard::moveBeside(const QByteArray &target, const QByteArray &file, const QString &what)
{
    struct stat st {};
    const qint64 size = ::lstat(file.constData(), &st) == 0 ? qint64(st.st_size) : -1;
    QByteArray bytes;
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    const bool read = fd >= 0 && SafeFileWriter::readFrom(fd, &bytes);
    if (fd >= 0)
        ::close(fd);
    if (read && lateWriteFoundElsewhere(target, bytes, file) && ::unlink(file.constData()) == 0)
        return lateWriteNoCopy(target, what);
    QString error;
    const QString kept = lateWriteMoveBeside(target, file, &error);
    if (kept.isEmpty())
        error += QStringLiteral(" (they are still in %1)").arg(QFile::decodeName(file));
    return lateWriteReport(target, kept, what, size, error);
}

/*
 * Watches folders through inotify and hands the path of what changed to a callback. start() adds
 * the root trees and starts a thread that sleeps in poll() on the inotify descriptor and a stop
 * pipe; drain() then turns queued events into paths by looking up each watch descriptor in m_dirs.
 * m_mutex guards that map, m_stopMutex the stop flag, and m_readMutex keeps the descriptors from
 * being closed during a read. setRoots() and watchFolders() do nothing while m_fd is negative.
 */
#include "halvornd/store/FileWatcher.h"

#include "halvornd/server/DaemonLog.h"
#include "halvornd/store/FolderWalk.h"
#include "platform/BoundedFileAccess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr uint32_t watchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_MODIFY
    | IN_DELETE_SELF | IN_ONLYDIR;
}

FileWatcher::FileWatcher(Callback callback)
    : m_callback(std::move(callback))
{
}

FileWatcher::~FileWatcher()
{
    stop();
}

bool FileWatcher::start(const QStringList &roots, QString *error)
{
    // Non-blocking, because drain() reads until the queue is empty; a blocking last read would
    // keep the thread from seeing the stop pipe.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0 || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Events that arrive before the thread runs wait in the kernel's queue, so its first poll
    // finds them.
    for (const QString &root : roots)
        addTree(root);
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void FileWatcher::stop()
{
    {
        // Set under the mutex so that run() cannot check the flag, miss the notification and then
        // sleep out its pause.
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopCondition.notify_all();
    // The condition ends a pause after a failed poll, the pipe ends the poll itself; the thread
    // may be in either.
    if (m_stopPipe[1] >= 0) {
        const char c = 'x';
        (void)!::write(m_stopPipe[1], &c, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join. A later drain() finds -1 and returns, and a second stop() has
    // nothing left to close.
    std::lock_guard reading(m_readMutex);
    for (int &fd : {std::ref(m_fd), std::ref(m_stopPipe[0]), std::ref(m_stopPipe[1])}) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Also drops folders added by watchFolders() that lie outside the new roots, so those have to be
// added again afterwards.
void FileWatcher::setRoots(const QStringList &roots)
{
    if (m_fd < 0)
        return;
    // The added '/' keeps a sibling out: root /a/org holds /a/org/x but not /a/org2.
    const auto inside = [&roots](const QString &dir) {
        return std::any_of(roots.begin(), roots.end(), [&dir](const QString &root) {
            return dir == root || dir.startsWith(root + QLatin1Char('/'));
        });
    };
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_dirs.begin(); it != m_dirs.end();) {
            if (inside(it.value())) {
                ++it;
                continue;
            }
            ::inotify_rm_watch(m_fd, it.key());
            it = m_dirs.erase(it);
        }
    }
    for (const QString &root : roots)
        addTree(root);
}

void FileWatcher::watchFolders(const QStringList &folders)
{
    if (m_fd < 0)
        return;
    for (const QString &folder : folders) {
        const int wd = addWatch(folder);
        if (wd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        // inotify returns the existing descriptor for a folder already watched; the path stored
        // first stays the one reported.
        if (!m_dirs.contains(wd))
            m_dirs.insert(wd, folder);
    }
}

qsizetype FileWatcher::watchedFolders() const
{
    std::lock_guard lock(m_mutex);
    return m_dirs.size();
}

// An inotify watch does not cover subfolders, so each folder walked gets its own.
void FileWatcher::addTree(const QString &dir)
{
    FolderWalk(dir).run([this](const FolderWalk::Item &folder) {
        const int wd = addWatch(folder.path);
        if (wd < 0)
            return false;
        std::lock_guard lock(m_mutex);
        if (m_dirs.contains(wd))
            return false; // already watched (a folder reached a second way)
        m_dirs.insert(wd, folder.path);
        return true;
    });
}

int FileWatcher::addWatch(const QString &folder) const
{
    // Looked at as a folder of its own (a trailing '/'): a mount whose file
    // system stops answering is given up on alone. A watch added after the
    // bound is not known here and reports nothing; the sweeps still see
    // what changes there.
    const int fd = m_fd;
    // The lambda holds a copy of the descriptor, not `this`, so a call that outlasts the bound
    // does not touch the watcher. Giving up yields -1, just like a failed call.
    return BoundedFileAccess::run<int>(folder + QLatin1Char('/'), [fd](const QString &keyed) {
               return ::inotify_add_watch(fd, QFile::encodeName(keyed.chopped(1)).constData(), watchMask);
           })
        .value_or(-1);
}

void FileWatcher::run()
{
    // A poll that fails (the descriptor limit lowered below the poll set,
    // no memory for it) is tried again after a pause that grows to a bound,
    // reading the queued events meanwhile: the watcher never ends before
    // stop(), and never spins.
    constexpr std::chrono::milliseconds firstPause{50};
    constexpr std::chrono::milliseconds longestPause{1000};
    std::chrono::milliseconds pause = firstPause;
    bool failing = false;
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // After a failure, a first poll that does not wait tells at once
        // whether waiting works again.
        const int ready = ::poll(fds, 2, failing ? 0 : -1);
        if (ready < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (!failing) {
                failing = true;
                DaemonLog::warn(QStringLiteral("watcher"),
                                QStringLiteral("cannot wait for file changes: %1; looking again every %2 ms at most")
                                    .arg(QString::fromLocal8Bit(std::strerror(error)))
                                    .arg(longestPause.count()));
            }
            {
                std::unique_lock lock(m_stopMutex);
                if (m_stopCondition.wait_for(lock, pause, [this] { return m_stopping; }))
                    return;
            }
            // Successive pauses are 50, 100, 200, 400, 800 and then 1000 ms.
            pause = std::min(pause * 2, longestPause);
            drain();
            continue;
        }
        if (failing) {
            failing = false;
            pause = firstPause;
            DaemonLog::info(QStringLiteral("watcher"), QStringLiteral("waiting for file changes again"));
        }
        // Only the poll that does not wait returns 0; the next round waits without limit again.
        if (ready == 0)
            continue;
        if (fds[1].revents)
            return;
        drain();
    }
}

// The callback runs with m_readMutex held, so it must not call stop(), which takes that mutex and
// joins this thread.
void FileWatcher::drain()
{
    std::lock_guard reading(m_readMutex);
    if (m_fd < 0)
        return;
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // EAGAIN: the queue is empty
        for (ssize_t off = 0; off < n;) {
            const auto *ev = reinterpret_cast<const struct inotify_event *>(buffer + off);
            // Records vary in length: "Inbox.org" is padded to 16 bytes after a 16-byte header, so
            // the offset moves on by 32.
            off += ssize_t(sizeof(struct inotify_event) + ev->len);
            QString dir;
            {
                // The folder is looked up before IN_IGNORED removes it, so that last event still
                // has a path. The lock ends here because addTree() takes it again.
                std::lock_guard lock(m_mutex);
                dir = m_dirs.value(ev->wd);
                if (ev->mask & IN_IGNORED)
                    m_dirs.remove(ev->wd);
            }
            // Events still queued for a watch that setRoots() removed end here.
            if (dir.isEmpty())
                continue;
            const QString name = ev->len ? QFile::decodeName(ev->name) : QString();
            const QString path = name.isEmpty() ? dir : dir + QLatin1Char('/') + name;
            if ((ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO)) && !FolderWalk::isSkippedName(name))
                addTree(path);
            if (!name.isEmpty() && name.startsWith(QLatin1Char('.')) && !(ev->mask & IN_ISDIR))
                continue; // our own and editors' temporary files
            // A trailing '/' marks a folder: a new folder "work" in /a/org is reported as
            // /a/org/work/.
            m_callback((ev->mask & IN_ISDIR) ? path + QLatin1Char('/') : path);
        }
    }
}

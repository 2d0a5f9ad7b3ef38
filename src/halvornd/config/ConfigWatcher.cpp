/*
 * Runs one thread that waits in poll() on a stop pipe and, when available, an inotify descriptor,
 * and calls back once the file has been quiet for the settling pause. Events and the periodic stat
 * comparison both feed the same pending flag and due time in run(), which is the one place the
 * callback is made. start() opens the descriptors before the thread exists and stop() closes them
 * after joining it, so the thread uses them and the watch number without a lock.
 */
#include "halvornd/config/ConfigWatcher.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// IN_MOVED_TO reports a file renamed into place, and IN_MODIFY keeps pushing the call back during
// a long write. IN_ONLYDIR makes the watch fail when the path is not a folder.
constexpr uint32_t folderMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_MODIFY
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The cast drops the fraction, so one is added: 99.6 ms left gives 100, not 99. Without it poll()
// would wake just short of the deadline and spin with a timeout of 0.
int millisUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left < 0 ? 0 : int(left) + 1;
}

} // namespace

// The folder and name are derived from m_path, which must therefore stay declared before them. The
// name is kept in its encoded form because inotify reports raw bytes.
ConfigWatcher::ConfigWatcher(QString path, Callback onChange)
    : m_path(std::move(path))
    , m_folder(QFileInfo(m_path).absolutePath())
    , m_fileName(QFile::encodeName(QFileInfo(m_path).fileName()))
    , m_callback(std::move(onChange))
{
}

ConfigWatcher::~ConfigWatcher()
{
    stop();
}

bool ConfigWatcher::start(bool useInotify, QString *error)
{
    if (m_thread.joinable())
        return true;
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (useInotify) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Here `error` is filled although start() goes on to return true; m_fd stays negative and
        // run() polls the pipe alone.
        if (m_fd < 0 && error)
            *error = QString::fromLocal8Bit(std::strerror(errno)); // the sweep still runs
        addWatch();
    }
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

// Must not be called from the callback, as it joins the thread that runs it. The thread may be
// waiting on the condition or in poll(), so both are woken. A second call finds nothing to join or
// close.
void ConfigWatcher::stop()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopCondition.notify_all();
    if (m_stopPipe[1] >= 0) {
        const char c = 'x';
        (void)!::write(m_stopPipe[1], &c, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join, since a number freed earlier could be reused while the thread
    // still polls it. The -1 lets start() run again.
    for (int *fd : {&m_fd, &m_stopPipe[0], &m_stopPipe[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_wd = -1;
}

void ConfigWatcher::addWatch()
{
    if (m_fd < 0 || m_wd >= 0)
        return;
    m_wd = ::inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(), folderMask);
}

// A missing file gives size -1, which no real file has, so its removal and its return both count
// as changes.
ConfigWatcher::Signature ConfigWatcher::signature() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_size, (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// Reads until the non-blocking descriptor has nothing left. Events vary in length, so the offset
// moves past header and name before any `continue`.
bool ConfigWatcher::drainEvents()
{
    alignas(struct inotify_event) char buffer[16 * 1024];
    bool relevant = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return relevant;
        for (ssize_t off = 0; off < n;) {
            const auto *ev = reinterpret_cast<const struct inotify_event *>(buffer + off);
            off += ssize_t(sizeof(struct inotify_event) + ev->len);
            if (ev->wd != m_wd)
                continue;
            if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder itself went away: watch it again at the next sweep.
                if (ev->mask & IN_IGNORED)
                    m_wd = -1;
                relevant = true;
                continue;
            }
            // Events about the folder itself carry no name and have len 0, so the name is read
            // only when there is one.
            if (ev->len && std::strcmp(ev->name, m_fileName.constData()) == 0)
                relevant = true;
        }
    }
}

void ConfigWatcher::run()
{
    Signature last = signature();
    Clock::time_point nextSweep = Clock::now() + sweep;
    // Pending from the start: a change between loading and watching.
    bool pending = true;
    Clock::time_point due = Clock::now();
    for (;;) {
        const int timeout = millisUntil(pending ? std::min(due, nextSweep) : nextSweep);
        pollfd fds[2] = {{m_stopPipe[0], POLLIN, 0}, {m_fd, POLLIN, 0}};
        const int ready = ::poll(fds, m_fd >= 0 ? 2 : 1, timeout);
        // An interrupted poll counts as nothing ready and falls through to the time checks.
        if (ready < 0 && errno != EINTR) {
            // poll refused (the descriptor limit lowered below its set, no
            // memory): a pause of at least 50 ms and at most a second,
            // ended at once by stop(), stands in for the wait, and the
            // sweep below still sees a change.
            const auto pause = std::chrono::milliseconds(std::clamp(timeout < 0 ? 1000 : timeout, 50, 1000));
            std::unique_lock lock(m_stopMutex);
            if (m_stopCondition.wait_for(lock, pause, [this] { return m_stopping; }))
                return;
        }
        if (ready > 0 && fds[0].revents)
            return;
        if (ready > 0 && m_fd >= 0 && fds[1].revents) {
            if (drainEvents()) {
                // Wait for the writes to settle; a later event pushes the call back.
                pending = true;
                // With 100 ms of settling, events at 0 and 60 ms lead to one call at about 160 ms.
                due = Clock::now() + settle;
                ++m_changesNoticed;
            }
            // Counted after m_changesNoticed, so whoever sees the new read count also sees whether
            // that read found a change.
            ++m_eventReads;
        }
        const Clock::time_point now = Clock::now();
        if (now >= nextSweep) {
            nextSweep = now + sweep;
            addWatch();
            // A change already pending keeps its due time, so the sweep cannot cut the settling
            // short. One found by the sweep alone is reported in this same pass.
            if (signature() != last && !pending) {
                pending = true;
                due = now;
            }
        }
        if (pending && Clock::now() >= due) {
            pending = false;
            // Taken before the callback, so that a change made while it runs still differs at the
            // next sweep.
            last = signature();
            m_callback();
        }
    }
}

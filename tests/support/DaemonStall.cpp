#include "support/DaemonStall.h"

#include "platform/UnixSocketClient.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <unistd.h>

DaemonStall::~DaemonStall()
{
    endWatch();
    resume();
}

void DaemonStall::resume()
{
    // The watch ends with the stall. A fanotify watch left in place would
    // keep answering every open in the folder, each through a descriptor it
    // opens itself: one opened on a file the daemon holds a write lease on
    // (a replace under way, while the test reads that file) breaks the lease
    // and waits for the daemon to let go, while the daemon waits for the
    // watch to allow its next open there: both until the kernel gives up on
    // the lease (45 s).
    endWatch();
    if (m_stopped.exchange(false))
        ::kill(m_pid, SIGCONT);
}

bool DaemonStall::stopOnWriteIn(const QString &folder)
{
    endWatch();
    m_stoppedOnWrite = false;
    m_watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_watch < 0)
        return false;
    if (::inotify_add_watch(m_watch, QFile::encodeName(folder).constData(),
                            IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        ::close(m_watch);
        m_watch = -1;
        return false;
    }
    const QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    m_watching = true;
    m_watcher = std::thread([this, present] {
        while (m_watching.load()) {
            // Wakes now and then to see whether the watch was called off.
            pollfd fd{m_watch, POLLIN, 0};
            if (::poll(&fd, 1, 50) != 1)
                continue;
            m_stopped = true;
            // Set once every thread has stopped, so that a test waiting for
            // it knows the change cannot end meanwhile.
            m_stoppedOnWrite = ProcessStop::stop(m_pid);
            return;
        }
    });
    return true;
}

namespace {

// The name of the file an open descriptor of this process refers to.
QString openedName(int fd)
{
    char target[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    return QFileInfo(QFile::decodeName(QByteArray(target, length))).fileName();
}

} // namespace

bool DaemonStall::holdInChange(const QString &folder, const QString &module, const QString &cmd)
{
    endWatch();
    m_stoppedOnWrite = false;
    m_armed = false;
    m_watch = ::fanotify_init(FAN_CLOEXEC | FAN_NONBLOCK | FAN_CLASS_CONTENT, O_RDONLY | O_CLOEXEC);
    if (m_watch < 0)
        return false;
    if (::fanotify_mark(m_watch, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                        QFile::encodeName(folder).constData()) < 0) {
        ::close(m_watch);
        m_watch = -1;
        return false;
    }
    // Armed on the sending thread just before the request leaves: the opens
    // of the requests before it are let through.
    const QString socketPath = QDir::cleanPath(m_socketPath);
    UnixSocketClient::setBeforeExchangeHookForTests(
        [this, socketPath, module, cmd](const QString &path, const QByteArray &request) {
            if (QDir::cleanPath(path) != socketPath)
                return;
            const QJsonObject object = QJsonDocument::fromJson(request.trimmed()).object();
            if (object.value(QStringLiteral("module")).toString() == module
                && object.value(QStringLiteral("cmd")).toString() == cmd)
                m_armed = true;
        });
    m_requestHook = true;
    const QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    m_watching = true;
    m_watcher = std::thread([this, present] {
        alignas(fanotify_event_metadata) char buffer[4096];
        while (m_watching.load()) {
            // Wakes now and then to see whether the watch was called off.
            pollfd fd{m_watch, POLLIN, 0};
            if (::poll(&fd, 1, 50) != 1)
                continue;
            const ssize_t length = ::read(m_watch, buffer, sizeof buffer);
            if (length <= 0)
                continue;
            auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer);
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0)
                    continue;
                // Every open but the daemon's first one of something new
                // once armed goes on at once: the opener waits for the
                // answer. Its reads of the files there are let through (it
                // bounds how long it waits for those); what it makes to
                // write the change (the folder's lock, a temporary file) is
                // held, and that it waits for however long it takes.
                const bool hold = (event->mask & FAN_OPEN_PERM) && event->pid == m_pid && m_armed.load()
                                  && !m_stoppedOnWrite.load() && !present.contains(openedName(event->fd));
                if (hold) {
                    std::lock_guard guard(m_heldLock);
                    m_held = event->fd;
                    m_stoppedOnWrite = true;
                    continue;
                }
                if (event->mask & FAN_OPEN_PERM) {
                    const fanotify_response allow{event->fd, FAN_ALLOW};
                    (void)!::write(m_watch, &allow, sizeof allow);
                }
                ::close(event->fd);
            }
        }
    });
    return true;
}

void DaemonStall::releaseHeld()
{
    std::lock_guard guard(m_heldLock);
    if (m_held < 0)
        return;
    const fanotify_response allow{m_held, FAN_ALLOW};
    (void)!::write(m_watch, &allow, sizeof allow);
    ::close(m_held);
    m_held = -1;
}

void DaemonStall::endWatch()
{
    // Waits for a call of the request hook under way.
    if (m_requestHook)
        UnixSocketClient::setBeforeExchangeHookForTests(nullptr);
    m_requestHook = false;
    m_watching = false;
    if (m_watcher.joinable())
        m_watcher.join();
    releaseHeld();
    // Closing a fanotify group lets every open it still holds go on.
    if (m_watch >= 0)
        ::close(m_watch);
    m_watch = -1;
}

QByteArray DaemonStall::longOrgText(const QByteArray &head, const QByteArray &entry, int lines)
{
    QByteArray text = head;
    for (int i = 0; i < lines; ++i)
        text += entry + QByteArray::number(i) + "\n  Some notes that make the file longer.\n";
    return text;
}

int DaemonStall::logged(const QByteArray &log, const QByteArray &name, const char *outcome)
{
    const QByteArray request = "req " + name + ' ';
    int count = 0;
    for (const QByteArray &line : log.split('\n'))
        if (line.contains(request) && line.trimmed().endsWith(outcome))
            ++count;
    return count;
}

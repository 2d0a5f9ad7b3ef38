#include "support/DaemonStall.h"

#include <QByteArrayList>
#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

DaemonStall::~DaemonStall()
{
    endWatch();
    resume();
}

void DaemonStall::resume()
{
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
    m_watching = true;
    m_watcher = std::thread([this] {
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

void DaemonStall::endWatch()
{
    m_watching = false;
    if (m_watcher.joinable())
        m_watcher.join();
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

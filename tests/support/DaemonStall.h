#pragma once

#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

// Stops a daemon under test (SIGSTOP) as if it hung, and lets it run again
// (SIGCONT), at the latest when the stall goes out of scope.
class DaemonStall
{
public:
    explicit DaemonStall(DaemonUnderTest &daemon)
        : m_pid(pid_t(daemon.process().pid()))
        , m_socketPath(daemon.socketPath())
    {
    }
    ~DaemonStall();
    DaemonStall(const DaemonStall &) = delete;
    DaemonStall &operator=(const DaemonStall &) = delete;

    void stop()
    {
        ASSERT_TRUE(ProcessStop::stop(m_pid));
        m_stopped = true;
    }
    // Lets the daemon run again and ends any watch (stopOnWriteIn,
    // holdInChange): one stall per arming.
    void resume();

    // Stops the daemon the moment anything is written in `folder` (a file
    // made, written or renamed into it): it then hangs in the middle of the
    // change that writes there, after it began it. Watches on a thread of
    // its own; stoppedOnWrite() tells when it struck. False when the folder
    // cannot be watched.
    bool stopOnWriteIn(const QString &folder);
    bool stoppedOnWrite() const { return m_stoppedOnWrite.load(); }

    // Holds the daemon inside the change that this process's first
    // `module`/`cmd` request asks for: once that request is about to be
    // sent (the requests before it were answered), the daemon's next open of
    // a file in `folder` waits until resume(). The change has then begun
    // while its client still waited, and it cannot end, nor be answered,
    // before resume(), however busy the machine. stoppedOnWrite() tells when
    // it struck. False where such opens cannot be held (fanotify permission
    // events need the CAP_SYS_ADMIN capability); stopOnWriteIn() is the
    // fallback there.
    bool holdInChange(const QString &folder, const QString &module, const QString &cmd);
    // holdInChange, or where that cannot be done stopOnWriteIn(folder);
    // false when neither can.
    bool holdInChangeOrStopOnWrite(const QString &folder, const QString &module, const QString &cmd)
    {
        return holdInChange(folder, module, cmd) || stopOnWriteIn(folder);
    }

    // Org text of `lines` entries after `head` (each `entry` and its number
    // on a line, then a line of notes): large enough that writing the file takes the daemon a while,
    // so a stall that strikes when the write begins finds the change still
    // under way.
    static QByteArray longOrgText(const QByteArray &head, const QByteArray &entry, int lines = 20000);
    // How many requests `name` (say "gtd/create") the daemon's -v log shows
    // ending with `outcome`: " ok" made, "(repeat)" answered from memory.
    static int logged(const QByteArray &log, const QByteArray &name, const char *outcome);

private:
    void endWatch();
    void releaseHeld();

    pid_t m_pid;
    QString m_socketPath;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_stoppedOnWrite{false};
    std::atomic<bool> m_armed{false};
    bool m_requestHook = false;
    std::mutex m_heldLock;
    int m_held = -1; // the open kept waiting, answered by resume()
    std::atomic<bool> m_watching{false};
    int m_watch = -1;
    std::thread m_watcher;
};

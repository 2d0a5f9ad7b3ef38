#pragma once

#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

// Stops a daemon under test (SIGSTOP) as if it hung, and lets it run again
// (SIGCONT), at the latest when the stall goes out of scope.
class DaemonStall
{
public:
    explicit DaemonStall(DaemonUnderTest &daemon) : m_pid(pid_t(daemon.process().pid())) {}
    ~DaemonStall();
    DaemonStall(const DaemonStall &) = delete;
    DaemonStall &operator=(const DaemonStall &) = delete;

    void stop()
    {
        ASSERT_TRUE(ProcessStop::stop(m_pid));
        m_stopped = true;
    }
    void resume();

    // Stops the daemon the moment anything is written in `folder` (a file
    // made, written or renamed into it): it then hangs in the middle of the
    // change that writes there, after it began it. Watches on a thread of
    // its own; stoppedOnWrite() tells when it struck. False when the folder
    // cannot be watched.
    bool stopOnWriteIn(const QString &folder);
    bool stoppedOnWrite() const { return m_stoppedOnWrite.load(); }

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

    pid_t m_pid;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_stoppedOnWrite{false};
    std::atomic<bool> m_watching{false};
    int m_watch = -1;
    std::thread m_watcher;
};

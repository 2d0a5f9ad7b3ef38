#pragma once

#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"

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

private:
    void endWatch();

    pid_t m_pid;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_stoppedOnWrite{false};
    std::atomic<bool> m_watching{false};
    int m_watch = -1;
    std::thread m_watcher;
};

#pragma once

#include "support/DaemonUnderTest.h"
#include "support/ProcessStop.h"

#include <csignal>
#include <gtest/gtest.h>

// Stops a daemon under test (SIGSTOP) as if it hung, and lets it run again
// (SIGCONT), at the latest when the stall goes out of scope.
class DaemonStall
{
public:
    explicit DaemonStall(DaemonUnderTest &daemon) : m_pid(pid_t(daemon.process().pid())) {}
    ~DaemonStall() { resume(); }
    DaemonStall(const DaemonStall &) = delete;
    DaemonStall &operator=(const DaemonStall &) = delete;

    void stop()
    {
        ASSERT_TRUE(ProcessStop::stop(m_pid));
        m_stopped = true;
    }
    void resume()
    {
        if (m_stopped)
            ::kill(m_pid, SIGCONT);
        m_stopped = false;
    }

private:
    pid_t m_pid;
    bool m_stopped = false;
};

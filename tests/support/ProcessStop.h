#pragma once

#include <chrono>
#include <sys/types.h>

// Stops a process with SIGSTOP as if it hung, and waits until it has
// stopped. kill() returns once the signal is queued; the process's threads
// stop only as each of them is next scheduled, and until then one of them
// can still accept a connection and answer it. A test that asserts what
// happens while a daemon does not answer must not start before every thread
// is stopped.
class ProcessStop
{
public:
    // True once every thread of `pid` is stopped, false if the signal could
    // not be sent or they were not all stopped within `within`.
    static bool stop(pid_t pid, std::chrono::milliseconds within = std::chrono::seconds(30));
    // True when every thread of `pid` is in the stopped state.
    static bool isStopped(pid_t pid);
};

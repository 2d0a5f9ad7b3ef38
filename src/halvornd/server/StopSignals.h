#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

// Takes SIGTERM, SIGINT and SIGHUP on a thread of its own from the start, so
// that a stop is heard in every phase (the first scan, the watcher's set-up,
// the index), not only once requests are served. A stop raises the
// ShutdownFlag (long walks and scans give up) and calls the stop hook at
// once; when the orderly stop has not finished within `deadline` of the
// signal, the process ends there with status 0 after the last-words hook:
// the org files are written atomically and the index is rebuilt from them
// at the next start, so only the wait is cut short. SIGHUP is handed to the
// main thread.
class StopSignals
{
public:
    // `signals` must be blocked in every thread already.
    StopSignals(const sigset_t &signals, std::chrono::milliseconds deadline);
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // Called on the signal thread when a stop signal comes.
    void setOnStop(std::function<void()> hook);
    // Called on the signal thread just before the process ends at the deadline.
    void setLastWords(std::function<void()> hook);

    // Waits for the next signal: SIGHUP, or the stop signal (at once when
    // a stop has come already).
    int next();
    bool stopping() const;
    // The orderly stop is done: the deadline no longer applies.
    void stopped();

private:
    struct State;
    // Shared with the signal thread, which may outlive this object while it
    // waits in sigwait for a signal that never comes.
    std::shared_ptr<State> m_state;
};

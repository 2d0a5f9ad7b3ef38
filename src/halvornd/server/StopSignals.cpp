/*
 * Runs a detached thread that takes signals with sigwait and passes them on through a shared
 * State. SIGHUP is queued for next(); a stop signal raises the flag, runs the stop hook, wakes
 * next() and then starts the deadline. Calling stopped() in time lets the thread return; otherwise
 * it ends the process.
 */
#include "halvornd/server/StopSignals.h"

#include "halvornd/server/DaemonLog.h"
#include "halvornd/store/ShutdownFlag.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

struct StopSignals::State
{
    sigset_t signals;
    std::chrono::milliseconds deadline;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<int> hangups;
    std::function<void()> onStop;
    std::function<void()> lastWords;
    int stopSignal = 0;
    bool stopped = false;

    void run()
    {
        int sig = 0;
        for (;;) {
            if (sigwait(&signals, &sig) != 0)
                continue;
            if (sig != SIGHUP)
                break;
            std::lock_guard lock(mutex);
            hangups.push_back(sig);
            arrived.notify_all();
        }
        // Heard before it is logged: the log line takes memory, which while
        // the start makes its threads on a busy machine can wait a long
        // while for the process's memory map.
        ShutdownFlag::raise();
        DaemonLog::info(QStringLiteral("daemon"), QStringLiteral("stopping (signal %1)").arg(sig));
        // The hook runs with the mutex held, so it must not call back into this object, which
        // would deadlock. next() reports the stop only after the hook has returned.
        std::unique_lock lock(mutex);
        if (onStop)
            onStop();
        stopSignal = sig;
        arrived.notify_all();
        if (arrived.wait_for(lock, deadline, [this] { return stopped; }))
            return;
        DaemonLog::warn(QStringLiteral("daemon"),
                        QStringLiteral("still stopping %1 ms after the signal: exiting now").arg(deadline.count()));
        // The mutex is still held, so stopped() cannot clear this hook, or return to its caller,
        // while it runs. _exit then skips destructors and atexit handlers.
        if (lastWords)
            lastWords();
        ::_exit(0);
    }
};

StopSignals::StopSignals(const sigset_t &signals, std::chrono::milliseconds deadline)
    : m_state(std::make_shared<State>())
{
    m_state->signals = signals;
    m_state->deadline = deadline;
    std::thread([state = m_state] { state->run(); }).detach();
}

StopSignals::~StopSignals()
{
    stopped();
}

void StopSignals::setOnStop(std::function<void()> hook)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onStop = std::move(hook);
}

void StopSignals::setLastWords(std::function<void()> hook)
{
    std::lock_guard lock(m_state->mutex);
    m_state->lastWords = std::move(hook);
}

int StopSignals::next()
{
    std::unique_lock lock(m_state->mutex);
    m_state->arrived.wait(lock, [this] { return m_state->stopSignal != 0 || !m_state->hangups.empty(); });
    // A stop goes ahead of queued hangups and is not used up: later calls return it at once.
    if (m_state->stopSignal != 0)
        return m_state->stopSignal;
    const int sig = m_state->hangups.front();
    m_state->hangups.pop_front();
    return sig;
}

bool StopSignals::stopping() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->stopSignal != 0;
}

void StopSignals::stopped()
{
    std::lock_guard lock(m_state->mutex);
    // Safe to repeat, as the destructor does after an explicit call.
    m_state->stopped = true;
    m_state->lastWords = nullptr; // what it names may be gone
    m_state->onStop = nullptr;
    m_state->arrived.notify_all();
}

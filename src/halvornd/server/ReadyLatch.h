#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Opened once, when the first scan has built the model. Requests that need
// the model wait on it; everything else is served while the scan runs.
class ReadyLatch
{
public:
    void open();
    bool isOpen() const;
    // The daemon is stopping before the latch opened: every waiter is told
    // false at once, and so is every later one.
    void abandon();
    // True once the latch is open; false when `limit` passed first.
    bool wait(std::chrono::milliseconds limit) const;
    // The same for at most `maxWaiting` callers at a time; one more is told
    // false at once, so that requests arriving while a large tree is scanned
    // never pile up without bound.
    bool waitAmong(std::chrono::milliseconds limit, int maxWaiting) const;
    // Callers of waitAmong waiting now.
    int waiting() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    bool m_open = false;
    bool m_abandoned = false;
    mutable int m_waiting = 0;
};

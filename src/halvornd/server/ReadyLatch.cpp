/*
 * Holds two flags and a count under one mutex; open() and abandon() each set a flag and wake the
 * waiters, which then look at the flags again.
 */
#include "halvornd/server/ReadyLatch.h"

void ReadyLatch::open()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_opened.notify_all();
}

void ReadyLatch::abandon()
{
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_opened.notify_all();
}

bool ReadyLatch::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool ReadyLatch::wait(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    m_opened.wait_for(lock, limit, [this] { return m_open || m_abandoned; });
    // The flag is returned, not the wait's result, so a waiter woken by abandon() gets false.
    return m_open;
}

bool ReadyLatch::waitAmong(std::chrono::milliseconds limit, int maxWaiting) const
{
    std::unique_lock lock(m_mutex);
    if (m_open)
        return true;
    if (m_waiting >= maxWaiting || m_abandoned)
        return false;
    // The wait releases the mutex, so later callers see this count.
    ++m_waiting;
    m_opened.wait_for(lock, limit, [this] { return m_open || m_abandoned; });
    --m_waiting;
    return m_open;
}

int ReadyLatch::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

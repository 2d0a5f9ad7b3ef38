/*
 * Lets one caller at a time run the change for an id and hands its kept reply to repeats. claim()
 * marks the id running, and finish() stores the reply or drops the id, then wakes the waiters, all
 * under m_lock.
 */
#include "platform/RequestLedger.h"

std::optional<QByteArray> RequestLedger::claim(const QString &id)
{
    std::unique_lock lock(m_lock);
    for (;;) {
        const auto it = m_entries.constFind(id);
        if (it == m_entries.constEnd()) {
            m_entries.insert(id, Entry{});
            return std::nullopt;
        }
        if (!it->running)
            return it->reply;
        // Waiting frees m_lock, so the entry may have changed or gone by then; the loop looks it
        // up afresh and may claim the id itself.
        m_finished.wait(lock);
    }
}

void RequestLedger::finish(const QString &id, const std::optional<QByteArray> &successReply)
{
    {
        std::lock_guard lock(m_lock);
        if (successReply) {
            Entry &entry = m_entries[id];
            entry.running = false;
            entry.reply = *successReply;
            entry.finished = Clock::now();
            m_order.push_back(id);
            prune();
        } else {
            m_entries.remove(id);
        }
    }
    m_finished.notify_all();
}

void RequestLedger::prune()
{
    const Clock::time_point oldest = Clock::now() - m_keep;
    while (!m_order.empty()) {
        const auto it = m_entries.constFind(m_order.front());
        const bool stale = it == m_entries.constEnd() || it->running || it->finished < oldest;
        if (!stale && qsizetype(m_order.size()) <= m_capacity)
            break;
        if (it != m_entries.constEnd() && !it->running)
            m_entries.erase(it);
        m_order.pop_front();
    }
}

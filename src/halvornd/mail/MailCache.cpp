/*
 * Stores replies by key with the time they were put in, and treats them as absent once the
 * lifetime has passed.
 */
#include "halvornd/mail/MailCache.h"

MailCache::MailCache(std::chrono::milliseconds lifetime)
    : m_lifetime(lifetime)
{
}

std::optional<QJsonValue> MailCache::get(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    // An entry exactly as old as the lifetime has already expired.
    if (Clock::now() - it->stored >= m_lifetime) {
        m_entries.erase(it);
        return std::nullopt;
    }
    return it->value;
}

void MailCache::put(const QString &key, const QJsonValue &value)
{
    std::lock_guard lock(m_mutex);
    // Drop what has expired so the table does not grow without end.
    const Clock::time_point now = Clock::now();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now - it->stored >= m_lifetime)
            it = m_entries.erase(it);
        else
            ++it;
    }
    // Replaces an existing entry for the key and restarts its lifetime.
    m_entries.insert(key, Entry{now, value});
}

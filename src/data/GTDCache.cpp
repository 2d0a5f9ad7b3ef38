/*
 * Keeps JSON values under text keys until their time runs out, and counts invalidations per key so
 * that late replies can be turned away. Public methods take the lock once; store() and now() run
 * inside it and must not lock again, since std::mutex is not recursive. For the same reason an
 * installed clock must not call back into the cache.
 */
#include "data/GTDCache.h"

#include <cmath>

GTDCache::GTDCache(Clock clock)
    : m_clock(std::move(clock))
{
}

GTDCache &GTDCache::shared()
{
    static GTDCache instance;
    return instance;
}

QDateTime GTDCache::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

std::optional<QJsonValue> GTDCache::get(const QString &key)
{
    std::lock_guard guard(m_lock);
    const auto it = m_cache.constFind(key);
    if (it != m_cache.cend() && now() < it->expires)
        return it->data;
    m_cache.remove(key);
    return std::nullopt;
}

void GTDCache::set(const QString &key, const QJsonValue &data, double ttlSeconds)
{
    std::lock_guard guard(m_lock);
    store(key, data, ttlSeconds);
}

void GTDCache::store(const QString &key, const QJsonValue &data, double ttlSeconds)
{
    CacheEntry entry;
    entry.data = data;
    // Rounded to whole milliseconds: 1.5 s becomes 1500 ms. With a ttl of 0 the expiry equals now,
    // so the entry is already stale for get().
    entry.expires = now().addMSecs(qint64(std::llround(ttlSeconds * 1000.0)));
    entry.createdAt = now();
    m_cache.insert(key, entry);
}

void GTDCache::invalidatePrefix(const QString &prefix)
{
    std::lock_guard guard(m_lock);
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it.key().startsWith(prefix))
            it = m_cache.erase(it);
        else
            ++it;
    }
    for (auto it = m_generations.begin(); it != m_generations.end(); ++it) {
        if (it.key().startsWith(prefix))
            ++it.value();
    }
}

void GTDCache::clear()
{
    std::lock_guard guard(m_lock);
    m_cache.clear();
    for (auto it = m_generations.begin(); it != m_generations.end(); ++it)
        ++it.value();
}

quint64 GTDCache::generation(const QString &key)
{
    std::lock_guard guard(m_lock);
    // operator[] registers the key at 0, because invalidatePrefix() and clear() raise only
    // registered keys. Taking 0, then invalidating, leaves 1, so setIfCurrent() with 0 refuses.
    return m_generations[key];
}

bool GTDCache::setIfCurrent(const QString &key, const QJsonValue &data, double ttlSeconds,
                            quint64 generation)
{
    std::lock_guard guard(m_lock);
    if (m_generations.value(key) != generation)
        return false;
    store(key, data, ttlSeconds);
    return true;
}

void GTDCache::setClock(Clock clock)
{
    std::lock_guard guard(m_lock);
    m_clock = std::move(clock);
}

#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// The shared time-to-live cache of decoded halvornd and halvorn-bridge
// replies, keyed by texts such as "gtd:tasks". Every operation runs under one
// lock, so any thread may use it.
//
// Besides the entries, each key has a generation number that every
// invalidation or clear of the key raises. A read that fetches from a daemon
// takes the generation before it sends and stores its result with
// setIfCurrent(), so a reply that was in flight while a write emptied the
// cache is not stored afterwards.
class GTDCache
{
public:
    struct CacheEntry {
        QJsonValue data;
        QDateTime expires;
        QDateTime createdAt;
    };
    using Clock = std::function<QDateTime()>;

    explicit GTDCache(Clock clock = {});

    static GTDCache &shared();

    // The entry's data while now is strictly before its expiry; an expired
    // entry is removed by the read that finds it.
    std::optional<QJsonValue> get(const QString &key);
    void set(const QString &key, const QJsonValue &data, double ttlSeconds);
    void invalidatePrefix(const QString &prefix);
    void clear();

    quint64 generation(const QString &key);
    // Stores only when no invalidation of the key happened since
    // `generation` was taken; returns whether it stored.
    bool setIfCurrent(const QString &key, const QJsonValue &data, double ttlSeconds,
                      quint64 generation);

    // Replaces the clock (tests); an empty function restores the system clock.
    void setClock(Clock clock);

private:
    QDateTime now() const;
    void store(const QString &key, const QJsonValue &data, double ttlSeconds);

    std::mutex m_lock;
    QHash<QString, CacheEntry> m_cache;
    QHash<QString, quint64> m_generations;
    Clock m_clock;
};

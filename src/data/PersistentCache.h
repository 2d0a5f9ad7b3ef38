#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class GTDCache;
namespace SQLite {
class Database;
}

// Tarsel's own snapshot database, cache.sqlite in the user's cache folder
// ($XDG_CACHE_HOME or ~/.cache, folder "Tarsel"): one table of keyed JSON
// values with an optional expiry. The quit sequence copies the halvornd
// replies that the read cache still holds into it; nothing reads them back.
//
// Opening prepares the database (WAL journal, table and index when absent)
// and deletes expired rows. When it cannot be opened, one setup line is
// logged and every later operation does nothing.
class PersistentCache
{
public:
    using Clock = std::function<QDateTime()>;

    // One row of cache_entries.
    struct CacheEntry {
        QString key;
        QByteArray data;   // compact JSON, UTF-8
        QDateTime updatedAt;
        std::optional<QDateTime> expiresAt;
    };

    // Opens (creating when missing) the database at `path`. The clock gives
    // "now" for written and expired rows (tests); empty means the system's.
    explicit PersistentCache(const QString &path, Clock clock = {});
    ~PersistentCache();
    PersistentCache(const PersistentCache &) = delete;
    PersistentCache &operator=(const PersistentCache &) = delete;

    static PersistentCache &shared();
    // Closes the shared database, so that the next shared() opens the one of
    // the current cache folder (tests that change the home in one process).
    // No one may hold the shared instance across the call.
    static void reopenSharedForTesting();
    // <cache folder>/Tarsel/cache.sqlite; creates the folder (a failure is
    // ignored: the open that follows fails and says so).
    static QString dbPath();
    // Dates are stored as this text, in UTC, so text order is time order.
    static QString dateText(const QDateTime &date);

    bool isOpen() const;

    // Writes or replaces the entry of `key`: an array or object as compact
    // JSON, expiring `ttl` seconds from now when given.
    void setRaw(const QString &key, const QJsonValue &value, std::optional<double> ttl = std::nullopt);
    // Deletes every entry whose expiry has passed.
    void cleanupExpired();
    // Copies "gtd:tasks", "gtd:projects", "gtd:config", "gtd:archived" and
    // "gtd:metrics" from the read cache when present and of their expected
    // shape, without expiry.
    void persistGTDCache();
    void persistGTDCache(GTDCache &cache);

private:
    QDateTime now() const;
    bool prepare();
    void save(const CacheEntry &entry);

    QString m_path;
    Clock m_clock;
    std::unique_ptr<SQLite::Database> m_dbQueue;
    mutable std::mutex m_lock;   // one connection, one user at a time
};

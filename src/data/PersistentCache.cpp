/*
 * Keeps JSON snapshots in one SQLite table. Construction prepares the database and then sweeps
 * expired rows; persistGTDCache() passes each usable value from the read cache to setRaw(), which
 * serialises it and hands the row to save(). SQLite errors are caught and logged, so callers learn
 * nothing of a failed write. The methods that use the connection take m_lock themselves, and it is
 * not recursive: never call one of them while holding it.
 */
#include "data/PersistentCache.h"

#include "data/GTDCache.h"
#include "data/ReplyShapes.h"
#include "platform/RegularFile.h"
#include "platform/SystemLog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// Console and system cacheLog, as the application's other lifecycle lines.
void cacheLog(const QString &line, SystemLog::Level level = SystemLog::Level::Info)
{
    qInfo().noquote() << line;
    SystemLog::write(level, line);
}

QString tag(const QString &text)
{
    return QStringLiteral("[PersistentCache] ") + text;
}

} // namespace

PersistentCache::PersistentCache(const QString &path, Clock clock)
    : m_path(path)
    , m_clock(std::move(clock))
{
    // The sweep can lock m_lock again because prepare() has released it on return.
    if (prepare()) {
        cacheLog(tag(QStringLiteral("Database initialized at ")) + m_path);
        cleanupExpired();
    }
}

// Defined here because the header only forward-declares SQLite::Database, and the unique_ptr needs
// the complete type to delete it.
PersistentCache::~PersistentCache() = default;

namespace {

// Guards creating and resetting the shared pointer only; work on the instance is serialised by its
// own m_lock.
std::mutex g_sharedLock;
std::unique_ptr<PersistentCache> g_shared;

} // namespace

PersistentCache &PersistentCache::shared()
{
    std::lock_guard lock(g_sharedLock);
    if (!g_shared)
        g_shared = std::make_unique<PersistentCache>(dbPath());
    return *g_shared;
}

void PersistentCache::reopenSharedForTesting()
{
    std::lock_guard lock(g_sharedLock);
    g_shared.reset();
}

QString PersistentCache::dbPath()
{
    // The generic location does not depend on the application or organisation name set in Qt, so
    // the folder name is added by hand.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tarsel");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/cache.sqlite");
}

QString PersistentCache::dateText(const QDateTime &date)
{
    // Zero-padded fields of fixed width are what let SQL compare these as text: "09:05:07.120"
    // sorts before "10:00:00.000" only because of its leading zero.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime PersistentCache::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

bool PersistentCache::isOpen() const
{
    std::lock_guard guard(m_lock);
    return m_dbQueue != nullptr;
}

bool PersistentCache::prepare()
{
    std::lock_guard guard(m_lock);
    QString unsafe;
    // Tested before SQLite touches the path; on refusal m_dbQueue stays null and isOpen() reports
    // false.
    if (!RegularFile::databaseOpenable(m_path, &unsafe)) {
        cacheLog(tag(QStringLiteral("Failed to setup database: ")) + unsafe, SystemLog::Level::Error);
        return false;
    }
    try {
        auto db = std::make_unique<SQLite::Database>(QFile::encodeName(m_path).toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db->exec("PRAGMA journal_mode = WAL");
        m_dbQueue = std::move(db);
    } catch (const std::exception &error) {
        cacheLog(tag(QStringLiteral("Failed to setup database: ")) + QString::fromUtf8(error.what()),
            SystemLog::Level::Error);
        return false;
    }
    try {
        // Table and index are created together: a throw before commit() rolls both back when the
        // transaction is destroyed.
        SQLite::Transaction transaction(*m_dbQueue);
        m_dbQueue->exec("CREATE TABLE IF NOT EXISTS cache_entries ("
                        "key TEXT PRIMARY KEY, "
                        "data BLOB NOT NULL, "
                        "updatedAt DATETIME NOT NULL, "
                        "expiresAt DATETIME)");
        m_dbQueue->exec("CREATE INDEX IF NOT EXISTS idx_cache_expires ON cache_entries(expiresAt)");
        transaction.commit();
    } catch (const std::exception &error) {
        cacheLog(tag(QStringLiteral("Failed to setup database: ")) + QString::fromUtf8(error.what()),
            SystemLog::Level::Error);
        return false;
    }
    return true;
}

void PersistentCache::setRaw(const QString &key, const QJsonValue &value, std::optional<double> ttl)
{
    // isOpen() takes and releases m_lock, so save() can lock it again further down.
    if (!isOpen())
        return;
    // A QJsonDocument holds only an array or an object at its top level, so plain text, numbers
    // and null are refused.
    if (!value.isArray() && !value.isObject()) {
        cacheLog(tag(QStringLiteral("SetRaw error for '%1': %2")
                    .arg(key, QStringLiteral("the value is neither an array nor an object"))),
            SystemLog::Level::Error);
        return;
    }
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    CacheEntry entry{key, document.toJson(QJsonDocument::Compact), now(), std::nullopt};
    // Counted from updatedAt rather than a second now(), so the two stored times differ by exactly
    // the ttl. A ttl of 1.5 becomes 1500 ms; fractions of a millisecond are cut off.
    if (ttl)
        entry.expiresAt = entry.updatedAt.addMSecs(qint64(*ttl * 1000));
    save(entry);
}

void PersistentCache::save(const CacheEntry &entry)
{
    // Needs an open database: m_dbQueue is dereferenced without a check, which setRaw() has made
    // beforehand.
    std::lock_guard guard(m_lock);
    try {
        SQLite::Transaction transaction(*m_dbQueue);
        // On an existing key all the other columns are overwritten, so writing it again without a
        // ttl also clears an earlier expiry.
        SQLite::Statement insert(*m_dbQueue,
                                 "INSERT INTO cache_entries (key, data, updatedAt, expiresAt) VALUES (?, ?, ?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET data = excluded.data, "
                                 "updatedAt = excluded.updatedAt, expiresAt = excluded.expiresAt");
        insert.bind(1, entry.key.toStdString());
        insert.bind(2, entry.data.constData(), int(entry.data.size()));
        insert.bind(3, dateText(entry.updatedAt).toStdString());
        // The bind without a value stores NULL, which cleanupExpired() leaves out, so such a row
        // does not expire.
        if (entry.expiresAt)
            insert.bind(4, dateText(*entry.expiresAt).toStdString());
        else
            insert.bind(4);
        insert.exec();
        transaction.commit();
    } catch (const std::exception &error) {
        cacheLog(tag(QStringLiteral("SetRaw error for '%1': %2").arg(entry.key, QString::fromUtf8(error.what()))),
            SystemLog::Level::Error);
    }
}

void PersistentCache::cleanupExpired()
{
    std::lock_guard guard(m_lock);
    if (!m_dbQueue)
        return;
    try {
        SQLite::Transaction transaction(*m_dbQueue);
        // The comparison is strict: a row whose expiry equals the current millisecond stays until
        // a later sweep.
        SQLite::Statement remove(*m_dbQueue,
                                 "DELETE FROM cache_entries WHERE expiresAt IS NOT NULL AND expiresAt < ?");
        remove.bind(1, dateText(now()).toStdString());
        const int count = remove.exec();
        transaction.commit();
        if (count > 0)
            cacheLog(tag(QStringLiteral("Cleaned up %1 expired entries").arg(count)));
    } catch (const std::exception &error) {
        cacheLog(tag(QStringLiteral("Cleanup error: ")) + QString::fromUtf8(error.what()), SystemLog::Level::Error);
    }
}

void PersistentCache::persistGTDCache()
{
    persistGTDCache(GTDCache::shared());
}

void PersistentCache::persistGTDCache(GTDCache &cache)
{
    cacheLog(tag(QStringLiteral("Persisting GTD cache to disk...")));
    struct Snapshot {
        const char *key;
        bool isList;
    };
    const Snapshot snapshots[] = {{"gtd:tasks", true},
                                  {"gtd:projects", true},
                                  {"gtd:config", false},
                                  {"gtd:archived", true},
                                  {"gtd:metrics", false}};
    // Each key is written in its own transaction, so one that is missing, misshapen or fails to
    // save does not stop the rest. A skipped key keeps whatever row an earlier run stored.
    for (const Snapshot &snapshot : snapshots) {
        const QString key = QLatin1String(snapshot.key);
        const auto value = cache.get(key);
        if (!value)
            continue;
        if (snapshot.isList) {
            if (!ReplyShapes::isListOfObjects(*value))
                continue;
        } else if (!value->isObject()) {
            continue;
        }
        setRaw(key, *value);
    }
    cacheLog(tag(QStringLiteral("Persist complete")));
}

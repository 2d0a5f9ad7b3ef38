/*
 * Runs the on-disk cache in a temporary home with a clock the tests can move, then looks into the
 * SQLite file through a second, read-only connection to see what was really stored. The in-memory
 * cache and the persistent one share that clock, so advancing it ages entries without waiting. A
 * snapshot test fills the in-memory cache, persists it and compares rows; an expiry test reopens
 * the file, because opening also removes what has run out. Captured log lines show what each step
 * reports, including when the database cannot be opened.
 */
#include "LogCapture.h"
#include "support/QtPrinters.h"
#include "data/GTDCache.h"
#include "data/PersistentCache.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// One table row as stored, with its times still as text. An empty expiresAt stands for SQL NULL,
// an entry without a lifetime.
struct Row {
    QString key;
    QByteArray data;
    QString updatedAt;
    std::optional<QString> expiresAt;
};

class PersistentCacheTest : public ::testing::Test
{
protected:
    // Declared first, so the temporary home exists before the other members are built and outlives
    // them.
    TempHome home;
    // The 250 milliseconds are there to show up in the stored timestamps.
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(9, 30, 15, 250), Qt::UTC);
    // The lambda reads the member at each call instead of copying it, so a later assignment to now
    // takes effect at once.
    GTDCache readCache{[this] { return now; }};

    std::unique_ptr<PersistentCache> open()
    {
        return std::make_unique<PersistentCache>(PersistentCache::dbPath(), [this] { return now; });
    }

    QList<Row> rows()
    {
        // Opened read-only without the create flag, so it throws if no cache has made the file
        // yet; call open() first.
        SQLite::Database db(QFile::encodeName(PersistentCache::dbPath()).toStdString(), SQLite::OPEN_READONLY);
        // Sorting by key gives a fixed order, which lets the tests index the result.
        SQLite::Statement query(db, "SELECT key, data, updatedAt, expiresAt FROM cache_entries ORDER BY key");
        QList<Row> out;
        while (query.executeStep()) {
            // The blob is copied with its explicit length, since its pointer is only valid until
            // the next step and its bytes need not end in a zero.
            Row row{QString::fromStdString(query.getColumn(0).getString()),
                    QByteArray(static_cast<const char *>(query.getColumn(1).getBlob()), query.getColumn(1).getBytes()),
                    QString::fromStdString(query.getColumn(2).getString()), std::nullopt};
            if (!query.getColumn(3).isNull())
                row.expiresAt = QString::fromStdString(query.getColumn(3).getString());
            out.append(row);
        }
        return out;
    }

    QStringList schema()
    {
        SQLite::Database db(QFile::encodeName(PersistentCache::dbPath()).toStdString(), SQLite::OPEN_READONLY);
        // Names beginning with "sqlite_" belong to SQLite itself and are left out.
        SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
        QStringList names;
        while (query.executeStep())
            names.append(QString::fromStdString(query.getColumn(0).getString()));
        return names;
    }
};

TEST_F(PersistentCacheTest, LivesInTheXdgCacheFolderInWalMode)
{
    EXPECT_EQ(PersistentCache::dbPath(), home.filePath(".cache/Tarsel/cache.sqlite"));
    // Capturing has to begin before the cache opens, or the line about initialization would be
    // missed.
    LogCapture logs;
    auto cache = open();
    ASSERT_TRUE(cache->isOpen());
    EXPECT_TRUE(logs.lines().contains("[PersistentCache] Database initialized at " + PersistentCache::dbPath()));
    EXPECT_EQ(schema(), (QStringList{"cache_entries", "idx_cache_expires"}));
    SQLite::Database db(QFile::encodeName(PersistentCache::dbPath()).toStdString(), SQLite::OPEN_READONLY);
    // WAL mode is recorded in the database file, so a separate connection can see it.
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST_F(PersistentCacheTest, SnapshotWritesTheReadCachesRepliesAsCompactJson)
{
    // The two blanks in the title must survive: compact JSON drops space between tokens, not
    // inside texts.
    readCache.set("gtd:tasks", QJsonArray{QJsonObject{{"id", "t1"}, {"title", "Call  Bo"}}}, 10);
    readCache.set("gtd:projects", QJsonArray{QJsonObject{{"id", "p1"}}}, 15);
    readCache.set("gtd:config", QJsonObject{{"paths", QJsonObject{{"gtd_root", "~/GTD"}}}}, 60);
    readCache.set("gtd:archived", QJsonArray{"not an object"}, 60);   // wrong shape: skipped
    readCache.set("gtd:metrics", QJsonArray{}, 60);                   // wrong shape: skipped
    readCache.set("gtd:config:areas", QJsonArray{QJsonObject{{"id", "work"}}}, 60);   // not snapshotted
    auto cache = open();
    LogCapture logs;
    cache->persistGTDCache(readCache);
    EXPECT_EQ(logs.lines(), (QStringList{"[PersistentCache] Persisting GTD cache to disk...",
                                         "[PersistentCache] Persist complete"}));

    const QList<Row> written = rows();
    // Six entries went in and three come out, sorted as config, projects, tasks.
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0].key, "gtd:config");
    EXPECT_EQ(written[0].data, R"({"paths":{"gtd_root":"~/GTD"}})");
    EXPECT_EQ(written[1].key, "gtd:projects");
    EXPECT_EQ(written[2].key, "gtd:tasks");
    EXPECT_EQ(written[2].data, R"([{"id":"t1","title":"Call  Bo"}])");
    for (const Row &row : written) {
        EXPECT_EQ(row.updatedAt, "2026-03-05 09:30:15.250");
        // The lifetimes of 10, 15 and 60 given to the in-memory cache are not carried over to
        // disk.
        EXPECT_FALSE(row.expiresAt);
    }
}

TEST_F(PersistentCacheTest, ALaterSnapshotReplacesOnlyTheKeysItHolds)
{
    readCache.set("gtd:tasks", QJsonArray{QJsonObject{{"id", "t1"}}}, 10);
    readCache.set("gtd:config", QJsonObject{{"v", 1}}, 60);
    // The temporary cache is destroyed at the end of this statement, so its connection is closed
    // before the second snapshot opens its own.
    open()->persistGTDCache(readCache);

    now = now.addSecs(3600);
    // With the tasks gone from memory, the second snapshot holds only the config. The stored tasks
    // must stay, still carrying their older timestamp.
    readCache.clear();
    readCache.set("gtd:config", QJsonObject{{"v", 2}}, 60);
    open()->persistGTDCache(readCache);

    const QList<Row> written = rows();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].data, R"({"v":2})");
    EXPECT_EQ(written[0].updatedAt, "2026-03-05 10:30:15.250");
    EXPECT_EQ(written[1].key, "gtd:tasks");
    EXPECT_EQ(written[1].updatedAt, "2026-03-05 09:30:15.250");
}

TEST_F(PersistentCacheTest, EmptyReadCacheWritesNoRows)
{
    auto cache = open();
    LogCapture logs;
    cache->persistGTDCache(readCache);
    EXPECT_EQ(logs.lines().size(), 2);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(schema(), (QStringList{"cache_entries", "idx_cache_expires"}));
}

TEST_F(PersistentCacheTest, ExpiredEntriesGoAtTheNextOpening)
{
    {
        // The block closes this cache again, so that the openings further down are real
        // reopenings.
        auto cache = open();
        cache->setRaw("short", QJsonObject{{"a", 1}}, 60);
        cache->setRaw("long", QJsonArray{1, 2}, 3600);
        cache->setRaw("forever", QJsonObject{});
        // Neither an array nor an object: refused with its line.
        LogCapture logs;
        cache->setRaw("text", QJsonValue("plain"));
        ASSERT_EQ(logs.lines().size(), 1);
        EXPECT_TRUE(logs.lines()[0].startsWith("[PersistentCache] SetRaw error for 'text': "));
    }
    const QList<Row> before = rows();
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before[2].key, "short");
    EXPECT_EQ(before[2].expiresAt, "2026-03-05 09:31:15.250");

    // After 59 of its 60 seconds the short entry is still valid, so opening removes nothing.
    now = now.addSecs(59);
    {
        LogCapture logs;
        open();
        EXPECT_TRUE(logs.lines().filter("Cleaned up").isEmpty());
        EXPECT_EQ(rows().size(), 3);
    }
    // Now 61 seconds have passed. Only "short" has run out, as "long" has 3600 seconds.
    now = now.addSecs(2);
    LogCapture logs;
    auto cache = open();
    EXPECT_TRUE(logs.lines().contains("[PersistentCache] Cleaned up 1 expired entries"));
    QStringList keys;
    for (const Row &row : rows())
        keys.append(row.key);
    EXPECT_EQ(keys, (QStringList{"forever", "long"}));

    // This time the cleanup is called on the open cache, far beyond the lifetime of "long".
    now = now.addYears(10);
    cache->cleanupExpired();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].key, "forever");   // no lifetime, never expires
}

TEST_F(PersistentCacheTest, DatabaseThatCannotBeOpenedIsLoggedOnceAndIgnored)
{
    // A folder stands where the database file belongs.
    ASSERT_TRUE(QDir().mkpath(PersistentCache::dbPath()));
    readCache.set("gtd:tasks", QJsonArray{QJsonObject{{"id", "t1"}}}, 10);
    LogCapture logs;
    auto cache = open();
    EXPECT_FALSE(cache->isOpen());
    // Without a database, these two calls do nothing and add no log line. Persisting still writes
    // its start and end lines, which with the failed setup makes three.
    cache->setRaw("gtd:config", QJsonObject{});
    cache->cleanupExpired();
    cache->persistGTDCache(readCache);
    const QStringList lines = logs.lines();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("[PersistentCache] Failed to setup database: "));
    EXPECT_EQ(lines[1], "[PersistentCache] Persisting GTD cache to disk...");
    EXPECT_EQ(lines[2], "[PersistentCache] Persist complete");
}

} // namespace

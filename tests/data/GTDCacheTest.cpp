#include "data/GTDCache.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class GTDCacheTest : public ::testing::Test
{
protected:
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    GTDCache cache{[this] { return now; }};

    void advance(qint64 ms) { now = now.addMSecs(ms); }
};

TEST_F(GTDCacheTest, EntryLivesUntilJustBeforeItsExpiry)
{
    struct Case {
        qint64 elapsedMs;
        bool served;
    };
    // Ten seconds to live: served strictly before, not at the instant of expiry.
    const Case cases[] = {{0, true}, {9999, true}, {10000, false}, {10001, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        const QDateTime start = now;
        cache.set(QStringLiteral("gtd:tasks"), QJsonArray{1}, 10.0);
        advance(c.elapsedMs);
        EXPECT_EQ(cache.get(QStringLiteral("gtd:tasks")).has_value(), c.served);
        now = start;
    }
}

TEST_F(GTDCacheTest, ExpiredEntryIsDroppedByTheReadThatFindsIt)
{
    cache.set(QStringLiteral("gtd:config"), QJsonObject{{QStringLiteral("a"), 1}}, 60.0);
    advance(60000);
    EXPECT_FALSE(cache.get(QStringLiteral("gtd:config")));
    // Going back in time does not bring it back: it was removed.
    now = now.addSecs(-30);
    EXPECT_FALSE(cache.get(QStringLiteral("gtd:config")));
}

TEST_F(GTDCacheTest, FractionalLifetimesAndReplacement)
{
    cache.set(QStringLiteral("k"), QJsonValue(1), 0.5);
    advance(499);
    EXPECT_EQ(cache.get(QStringLiteral("k")), QJsonValue(1));
    cache.set(QStringLiteral("k"), QJsonValue(2), 0.5); // replaces, with a new lifetime
    advance(499);
    EXPECT_EQ(cache.get(QStringLiteral("k")), QJsonValue(2));
    advance(1);
    EXPECT_FALSE(cache.get(QStringLiteral("k")));
}

TEST_F(GTDCacheTest, PrefixInvalidationLeavesOtherKeys)
{
    const QStringList gtdKeys{QStringLiteral("gtd:tasks"), QStringLiteral("gtd:projects"),
                              QStringLiteral("gtd:config"), QStringLiteral("gtd:archived"),
                              QStringLiteral("gtd:config:areas")};
    for (const QString &key : gtdKeys)
        cache.set(key, QJsonArray{}, 60.0);
    cache.set(QStringLiteral("bridge:calendar:14:14"), QJsonArray{}, 30.0);
    cache.set(QStringLiteral("GTD:upper"), QJsonArray{}, 30.0); // the prefix test is case-sensitive

    cache.invalidatePrefix(QStringLiteral("gtd:"));
    for (const QString &key : gtdKeys)
        EXPECT_FALSE(cache.get(key)) << key.toStdString();
    EXPECT_TRUE(cache.get(QStringLiteral("bridge:calendar:14:14")));
    EXPECT_TRUE(cache.get(QStringLiteral("GTD:upper")));

    cache.clear();
    EXPECT_FALSE(cache.get(QStringLiteral("bridge:calendar:14:14")));
}

TEST_F(GTDCacheTest, ReadInFlightDuringInvalidationDoesNotStoreItsOlderResult)
{
    const QString key = QStringLiteral("gtd:tasks");
    // A read takes the generation, then a write empties the cache before the
    // read's reply arrives.
    const quint64 before = cache.generation(key);
    cache.invalidatePrefix(QStringLiteral("gtd:"));
    EXPECT_FALSE(cache.setIfCurrent(key, QJsonArray{QStringLiteral("stale")}, 10.0, before));
    EXPECT_FALSE(cache.get(key));

    // A read that started after the invalidation stores normally.
    const quint64 after = cache.generation(key);
    EXPECT_TRUE(cache.setIfCurrent(key, QJsonArray{QStringLiteral("fresh")}, 10.0, after));
    EXPECT_EQ(cache.get(key), QJsonValue(QJsonArray{QStringLiteral("fresh")}));

    // clear() counts as an invalidation too; another prefix does not.
    const quint64 beforeClear = cache.generation(key);
    cache.invalidatePrefix(QStringLiteral("bridge:"));
    EXPECT_TRUE(cache.setIfCurrent(key, QJsonArray{}, 10.0, beforeClear));
    cache.clear();
    EXPECT_FALSE(cache.setIfCurrent(key, QJsonArray{}, 10.0, beforeClear));
}

} // namespace

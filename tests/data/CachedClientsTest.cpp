/*
 * Checks how the caching clients for halvornd and the bridge use the one shared GTDCache: how long
 * a reply is served, which replies are refused, and what happens when reads and writes overlap.
 * Both daemons are fakes that record their requests, so a request count that stays the same shows
 * a cache hit and a rise shows a real query. Time comes from a clock the fixture owns, so expiry
 * is tested without waiting. The overlap tests hold replies back and use extra threads to fix the
 * order of events.
 */
#include "JsonText.h"
#include "data/BridgeClient.h"
#include "data/CachedBridgeClient.h"
#include "data/CachedHalvornClient.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"
#include "support/ThreadSyscall.h"

#include <QJsonArray>
#include <QThread>
#include <functional>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

const QByteArray rows = R"({"success":true,"data":[{"task_id":"a"}]})";
const QByteArray object = R"({"success":true,"data":{"paths":{}}})";
const QByteArray events = R"({"success":true,"data":{"events":[{"title":"E"}],"count":1}})";

class CachedClientsTest : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
    FakeDaemon bridge{BridgeClient::socketPath()};
    // The cache's idea of the present; it moves only when a test adds to it.
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

    void SetUp() override
    {
        ASSERT_TRUE(halvornd.isListening() && bridge.isListening());
        GTDCache::shared().clear();
        // The lambda reads this fixture's member on each call, and the cache outlives the fixture,
        // so TearDown has to take the clock away again.
        GTDCache::shared().setClock([this] { return now; });
        halvornd.setDefaultReply(rows);
        // The config read accepts only an object as data, so it cannot use the default reply,
        // which is a list.
        halvornd.setReply(QStringLiteral("config"), QStringLiteral("get"), object);
        bridge.setDefaultReply(events);
    }
    void TearDown() override
    {
        GTDCache::shared().clear();
        GTDCache::shared().setClock({});
    }
};

struct ReadCase {
    const char *name;
    std::function<bool(bool force)> read; // whether a value came back
    qint64 ttlMs;
    const char *expectedRequest;
};

TEST_F(CachedClientsTest, EachReadIsCachedForItsLifetime)
{
    const ReadCase cases[] = {
        {"tasks", [](bool f) { return CachedHalvornClient::tasks(f).has_value(); }, 10000,
         R"({"module":"gtd","cmd":"tasks"})"},
        {"projects", [](bool f) { return CachedHalvornClient::projects(f).has_value(); }, 15000,
         R"({"module":"gtd","cmd":"projects"})"},
        {"config", [](bool f) { return CachedHalvornClient::config(f).has_value(); }, 60000,
         R"({"module":"config","cmd":"get"})"},
        {"archived", [](bool f) { return CachedHalvornClient::archived(f).has_value(); }, 60000,
         R"({"module":"gtd","cmd":"archived"})"},
        {"config areas", [](bool f) { return CachedHalvornClient::configAreas(f).has_value(); }, 60000,
         R"({"module":"config","cmd":"areas","params":{"action":"list"}})"},
        {"calendar", [](bool f) { return CachedBridgeClient::calendarEvents(0, 7, f).has_value(); }, 30000,
         R"({"module":"calendar","cmd":"events","params":{"days_back":0,"days_ahead":7}})"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Calendar reads go to the other daemon, so the counts below must come from that one.
        FakeDaemon &daemon = QByteArray(c.name) == "calendar" ? bridge : halvornd;
        GTDCache::shared().clear();
        daemon.clearRequests();
        ASSERT_TRUE(c.read(false));
        ASSERT_EQ(daemon.requests().size(), 1);
        EXPECT_EQ(jsonObject(daemon.requests().first()), jsonObject(c.expectedRequest));
        // For tasks, with 10000 ms: stored at 0, the entry still serves at 9999. The forced read
        // there stores it anew, to expire at 19999. The read at 19998 is a hit only because the
        // forced read restarted the lifetime, and the one at 19999 asks the daemon again.
        now = now.addMSecs(c.ttlMs - 1);
        EXPECT_TRUE(c.read(false));
        EXPECT_EQ(daemon.requests().size(), 1); // served from the cache
        EXPECT_TRUE(c.read(true));
        EXPECT_EQ(daemon.requests().size(), 2); // forced past it; stored anew
        now = now.addMSecs(c.ttlMs - 1);
        EXPECT_TRUE(c.read(false));
        EXPECT_EQ(daemon.requests().size(), 2);
        now = now.addMSecs(1);                  // the instant of expiry misses
        EXPECT_TRUE(c.read(false));
        EXPECT_EQ(daemon.requests().size(), 3);
    }
}

TEST_F(CachedClientsTest, WrongShapesAndFailuresAreNotCached)
{
    // An object where a list is needed counts as no value. The second request shows that the
    // refusal was not remembered either.
    halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("tasks"), QByteArray(R"({"success":true,"data":{"a":1}})"));
    EXPECT_FALSE(CachedHalvornClient::tasks());
    EXPECT_FALSE(CachedHalvornClient::tasks());
    EXPECT_EQ(halvornd.requests().size(), 2);

    // A list is refused too when its items are not objects.
    halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("projects"), QByteArray(R"({"success":true,"data":[1,2]})"));
    EXPECT_FALSE(CachedHalvornClient::projects());
    halvornd.setReply(QStringLiteral("config"), QStringLiteral("get"), rows);
    EXPECT_FALSE(CachedHalvornClient::config());

    // A forced read that fails leaves the earlier entry for later reads.
    halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("tasks"), rows);
    ASSERT_TRUE(CachedHalvornClient::tasks());
    halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("tasks"), QByteArray(R"({"success":false,"error":"down"})"));
    // The failure reaches the caller as an empty optional; a forced read does not fall back on the
    // cached rows.
    EXPECT_FALSE(CachedHalvornClient::tasks(true));
    const auto cached = CachedHalvornClient::tasks();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->first().toObject().value(QStringLiteral("task_id")), QStringLiteral("a"));

    // The bridge's "success" is not consulted, but data and events must have their shapes.
    bridge.setDefaultReply(R"({"success":false,"data":{"events":[{"title":"X"}]}})");
    EXPECT_TRUE(CachedBridgeClient::calendarEvents(1, 1));
    // The range changes from 1, 1 to 2, 2 because the read above was stored: asking for the same
    // range again would be served from the cache and never see this reply.
    bridge.setDefaultReply(R"({"success":true,"data":{"events":{}}})");
    EXPECT_FALSE(CachedBridgeClient::calendarEvents(2, 2));
    bridge.setDefaultReply(R"({"success":true,"data":[]})");
    EXPECT_FALSE(CachedBridgeClient::calendarEvents(2, 2));
}

TEST_F(CachedClientsTest, CalendarRangesHaveTheirOwnKeysAndSurviveGtdInvalidation)
{
    ASSERT_TRUE(CachedBridgeClient::calendarEvents(7, 7));
    ASSERT_TRUE(CachedBridgeClient::calendarEvents(14, 14));
    EXPECT_EQ(bridge.requests().size(), 2);
    EXPECT_TRUE(GTDCache::shared().get(QStringLiteral("bridge:calendar:7:7")));
    ASSERT_TRUE(CachedHalvornClient::tasks());
    // Drops the task list but leaves the keys that begin with "bridge:", so below the calendar is
    // still a hit while tasks needs its second request.
    GTDCache::shared().invalidatePrefix(QStringLiteral("gtd:"));
    EXPECT_TRUE(CachedBridgeClient::calendarEvents(14, 14));
    EXPECT_EQ(bridge.requests().size(), 2);
    EXPECT_TRUE(CachedHalvornClient::tasks());
    EXPECT_EQ(halvornd.requests().size(), 2);
}

TEST_F(CachedClientsTest, ReplyInFlightDuringAWriteIsNotStored)
{
    halvornd.holdReplies(true);
    std::optional<QJsonArray> result;
    // The reader thread writes the result, so this thread looks at it only after wait() has
    // returned.
    std::unique_ptr<QThread> reader(QThread::create([&result] { result = CachedHalvornClient::tasks(); }));
    reader->start();
    ASSERT_TRUE(halvornd.waitForRequests(1));
    // A write empties the cache while the read waits for its reply.
    GTDCache::shared().invalidatePrefix(QStringLiteral("gtd:"));
    halvornd.holdReplies(false);
    reader->wait();
    EXPECT_TRUE(result); // the caller still gets its answer
    // Storing the reply would let later reads see rows fetched before the write until the entry
    // expired.
    EXPECT_FALSE(GTDCache::shared().get(QStringLiteral("gtd:tasks")));
}

// Reads of one list at the same moment share one request and its reply, a
// forced read too; a read after a write does not join one sent before it.
TEST_F(CachedClientsTest, ReadsOfOneListAtTheSameMomentShareOneRequest)
{
    // halvornd holds the first read's reply until this thread waits for it
    // (in a futex, joined to the read in flight).
    halvornd.holdReplies(true);
    std::optional<QJsonArray> first;
    std::unique_ptr<QThread> reader(QThread::create([&first] { first = CachedHalvornClient::tasks(true); }));
    reader->start();
    ASSERT_TRUE(halvornd.waitForRequests(1));
    // Taken here because this is the thread that will block; inside the lambda the call would name
    // the helper thread.
    const pid_t joining = pid_t(::gettid());
    // The release needs a thread of its own, since this one is stuck in the read below until the
    // reply comes.
    std::thread answer([&] {
        (void)ThreadSyscall::waitUntilBlockedIn(joining, {SYS_futex});
        halvornd.holdReplies(false);
    });
    // Forced, so it cannot be answered from a stored entry: the single request counted below means
    // that it joined the read in flight.
    const auto second = CachedHalvornClient::tasks(true);
    answer.join();
    reader->wait();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(halvornd.requests().size(), 1);

    // The read before the write is held until the one after it has asked.
    halvornd.clearRequests();
    halvornd.holdReplies(true);
    std::unique_ptr<QThread> before(QThread::create([&first] { first = CachedHalvornClient::tasks(true); }));
    before->start();
    ASSERT_TRUE(halvornd.waitForRequests(1));
    GTDCache::shared().invalidatePrefix(QStringLiteral("gtd:"));
    // If the second read wrongly joined the first, only one request would arrive. The wait then
    // ends after 20 seconds and the replies are released, so the test fails on its count instead
    // of hanging.
    std::thread answerBoth([&] {
        (void)halvornd.waitForRequests(2, std::chrono::seconds(20));
        halvornd.holdReplies(false);
    });
    EXPECT_TRUE(CachedHalvornClient::tasks(true));
    answerBoth.join();
    before->wait();
    EXPECT_EQ(halvornd.requests().size(), 2);
}

} // namespace

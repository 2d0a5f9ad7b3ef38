/*
 * Reads through the bridge clients from a real halvorn-bridge process, so that both sides are
 * checked against each other and not against canned replies. The set-up writes one calendar file,
 * starts the bridge on that home and empties the shared cache. The tests then ping it directly and
 * read events through the caching client.
 */
#include "data/BridgeClient.h"
#include "data/CachedBridgeClient.h"
#include "data/GTDCache.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Our real halvorn-bridge in a temporary home with one calendar holding an
// event tomorrow.
class BridgeReadBack : public ::testing::Test
{
protected:
    TempHome home;
    // Declared after the home, so it is destroyed first, while the home object it was started with
    // still exists.
    std::unique_ptr<DaemonUnderTest> bridge;

    void SetUp() override
    {
        // Tomorrow lies inside the range the calendar test asks for, 0 days back and 7 ahead.
        const QByteArray day = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/calendars/work/dentist.ics"),
                                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                                   "BEGIN:VEVENT\r\nUID:dentist-1\r\nSUMMARY:Dentist\r\n"
                                   "DTSTART:" + day + "T100000Z\r\nDTEND:" + day + "T110000Z\r\n"
                                   "END:VEVENT\r\nEND:VCALENDAR\r\n"));
        bridge = DaemonUnderTest::bridge(home);
        ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
        // The client finds the bridge by this path alone; if the two differed, the queries below
        // would not reach this process.
        ASSERT_EQ(BridgeClient::socketPath(), bridge->socketPath());
        GTDCache::shared().clear();
    }
    void TearDown() override { GTDCache::shared().clear(); }
};

TEST_F(BridgeReadBack, Ping)
{
    const auto reply = BridgeClient::query(QStringLiteral("bridge"), QStringLiteral("ping"));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->value(QStringLiteral("success")).toBool());
    EXPECT_EQ(reply->value(QStringLiteral("data")).toObject(), (QJsonObject{{QStringLiteral("pong"), true}}));
}

TEST_F(BridgeReadBack, CalendarEventsAreReadAndCached)
{
    const auto events = CachedBridgeClient::calendarEvents(0, 7);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 1);
    EXPECT_EQ(events->first().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Dentist"));
    EXPECT_TRUE(GTDCache::shared().get(QStringLiteral("bridge:calendar:0:7")));

    // Served from the cache while it lives, even after the file is gone.
    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral(".local/share/halvorn/calendars/work/dentist.ics"))));
    EXPECT_EQ(CachedBridgeClient::calendarEvents(0, 7)->size(), 1);
    // Forcing skips the cached entry, and the bridge, finding no file, answers with an empty list
    // and not with a failure.
    EXPECT_EQ(CachedBridgeClient::calendarEvents(0, 7, true)->size(), 0);
}

} // namespace

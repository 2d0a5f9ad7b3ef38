/*
 * Runs BridgeClient's blocking query against a fake daemon that listens on the client's own socket
 * path inside a temporary home. The query tests first set what the daemon answers, or make it hold
 * its answer back, then call query on the test thread and check the object that comes back. A
 * reply that is not a JSON object gives an empty optional, while a reply reporting failure is
 * handed over whole.
 */
#include "JsonText.h"
#include "data/BridgeClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

class BridgeClientTest : public ::testing::Test
{
protected:
    // Stands before the daemon because members are built in order of declaration: the socket path
    // lies under the home directory, so the temporary one must be in place first.
    TempHome home;
    FakeDaemon daemon{BridgeClient::socketPath()};

    void SetUp() override { ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString(); }
};

TEST_F(BridgeClientTest, SocketPathAndTimeLimit)
{
    EXPECT_EQ(BridgeClient::socketPath(), home.path() + QStringLiteral("/.cache/halvorn/halvorn-bridge.sock"));
    EXPECT_EQ(BridgeClient::timeout(), std::chrono::seconds(75));
}

TEST_F(BridgeClientTest, RequestsAndWholeReplies)
{
    struct Case {
        const char *name;
        std::optional<QJsonObject> params;
        QByteArray reply;
        const char *expectedRequest;
        std::optional<QJsonObject> expectedReply;
    };
    // Absent params leave the key out of the request, while an empty object is sent as
    // "params":{}.
    const Case cases[] = {
        {"ping, no params", std::nullopt, R"({"success":true,"module":"bridge","data":{"pong":true}})",
         R"({"module":"bridge","cmd":"ping"})", jsonObject(R"({"success":true,"module":"bridge","data":{"pong":true}})")},
        {"failure returned whole", QJsonObject{}, R"({"success":false,"error":"Calendar access denied"})",
         R"({"module":"bridge","cmd":"ping","params":{}})", jsonObject(R"({"success":false,"error":"Calendar access denied"})")},
        {"not JSON", std::nullopt, "nope", R"({"module":"bridge","cmd":"ping"})", std::nullopt},
        {"not an object", std::nullopt, "[]", R"({"module":"bridge","cmd":"ping"})", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        daemon.setDefaultReply(c.reply);
        daemon.clearRequests();
        const auto reply = BridgeClient::query(QStringLiteral("bridge"), QStringLiteral("ping"), c.params);
        EXPECT_EQ(reply, c.expectedReply);
        ASSERT_EQ(daemon.requests().size(), 1);
        // The raw bytes are checked because the parsed comparison below would not notice a missing
        // line end.
        EXPECT_TRUE(daemon.requests().first().endsWith("}\n"));
        EXPECT_EQ(jsonObject(daemon.requests().first()), jsonObject(c.expectedRequest));
    }
}

TEST_F(BridgeClientTest, LargeReplyIsJoined)
{
    QJsonArray events;
    for (int i = 0; i < 3000; ++i)
        events.append(QJsonObject{{QStringLiteral("title"), QString(50, QLatin1Char('e'))}});
    // Each event takes 62 bytes plus a comma, so the 3000 make about 189 kB, which the client has
    // to gather before it can parse.
    daemon.setDefaultReply(QJsonDocument(QJsonObject{{QStringLiteral("success"), true},
                                                     {QStringLiteral("data"), QJsonObject{{QStringLiteral("events"), events}}}})
                               .toJson(QJsonDocument::Compact));
    const auto reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("events"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("events")).toArray().size(), 3000);
}

TEST_F(BridgeClientTest, SilentBridgeEndsAtTheTimeLimit)
{
    daemon.holdReplies(true); // answered only after the client gave up
    HalvornRequest ping{QStringLiteral("bridge"), QStringLiteral("ping"), std::nullopt};
    ping.timeLimit = std::chrono::milliseconds(250);
    QElapsedTimer waited;
    waited.start();
    const auto reply = BridgeClient::query(ping);
    // Taken before the daemon is released, so it covers the query alone.
    const qint64 waitedMs = waited.elapsed();
    daemon.holdReplies(false);
    EXPECT_FALSE(reply);
    // Ended by the request's own limit, long before the usual one (75 s),
    // however busy the machine.
    EXPECT_LT(waitedMs, 20000);
    EXPECT_EQ(BridgeClient::timeout(), std::chrono::seconds(75));
}

} // namespace

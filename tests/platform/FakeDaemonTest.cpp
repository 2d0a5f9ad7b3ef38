/*
 * Talks to a FakeDaemon through real UnixSocketClient exchanges on a socket in a temporary home.
 * One test follows requests from the reply table to the default reply and then into the recorded
 * log; the other holds replies back until the client's time limit passes.
 */
#include "platform/UnixSocketClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(FakeDaemon, RecordsExactRequestsAndAnswersFromTable)
{
    TempHome home;
    const QString path = home.cacheDir() + QStringLiteral("/halvorn.sock");
    FakeDaemon daemon(path);
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"), QByteArray("{\"success\":true,\"data\":{\"inbox\":2}}\n"));
    daemon.setReply(QStringLiteral("config"), QStringLiteral("get"), QJsonObject{{QStringLiteral("success"), true}});

    const QByteArray metrics = "{\"module\":\"gtd\",\"cmd\":\"metrics\"}\n";
    EXPECT_EQ(UnixSocketClient::exchange(path, metrics, 5s).reply, "{\"success\":true,\"data\":{\"inbox\":2}}\n");
    // This reply was set as an object, so it is expected as compact JSON with a newline. The
    // request puts cmd before module, so the lookup cannot depend on member order.
    EXPECT_EQ(UnixSocketClient::exchange(path, "{\"cmd\":\"get\",\"module\":\"config\",\"params\":{}}\n", 5s).reply,
              "{\"success\":true}\n");
    const QJsonObject unknown = QJsonDocument::fromJson(
        UnixSocketClient::exchange(path, "{\"module\":\"gtd\",\"cmd\":\"nope\"}\n", 5s).reply).object();
    EXPECT_FALSE(unknown.value(QStringLiteral("success")).toBool());
    // Set only now, so that the unknown command above was answered with no default in place.
    daemon.setDefaultReply("fallback\n");
    EXPECT_EQ(UnixSocketClient::exchange(path, "not json\n", 5s).reply, "fallback\n");

    ASSERT_TRUE(daemon.waitForRequests(4, 1s));
    EXPECT_EQ(daemon.requests().at(0), metrics);
    EXPECT_EQ(daemon.requests().at(3), "not json\n");
    // Four requests arrived, but "not json" yields no object, leaving three; index 1 is still the
    // config request.
    EXPECT_EQ(daemon.requestObjects().size(), 3);
    EXPECT_EQ(daemon.requestObjects().at(1).value(QStringLiteral("params")).toObject(), QJsonObject());
    daemon.clearRequests();
    EXPECT_FALSE(daemon.waitForRequests(1, 50ms));
}

// A reply held back until the client has given up (not one late by a
// while, which a client starved of the processor for longer reads in time).
TEST(FakeDaemon, HeldReplyRunsIntoClientTimeLimit)
{
    TempHome home;
    FakeDaemon daemon(home.cacheDir() + QStringLiteral("/slow.sock"));
    daemon.setDefaultReply("late\n");
    daemon.holdReplies(true);
    const UnixSocketResult r = UnixSocketClient::exchange(daemon.socketPath(), "{}\n", 100ms);
    daemon.holdReplies(false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, UnixSocketResult::Failure::Timeout);
}

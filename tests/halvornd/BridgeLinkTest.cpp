/*
 * Sends requests through BridgeLink to a bridge daemon run in a temporary home, then to a socket
 * path where none was started, checking that a Reply tells success, refusal and no connection
 * apart.
 */
#include "halvornd/server/BridgeLink.h"

#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

TEST(BridgeLinkTest, ReachesTheRunningBridgeAndReadsItsEnvelope)
{
    TempHome home;
    auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady());
    BridgeLink link(bridge->socketPath());

    const BridgeLink::Reply pong = link.request(QStringLiteral("bridge"), QStringLiteral("ping"));
    EXPECT_TRUE(pong.reachable);
    EXPECT_TRUE(pong.success) << pong.error.toStdString();
    EXPECT_TRUE(pong.data.toObject().value(QStringLiteral("pong")).toBool());

    // The bridge answers an unknown command too, so reachable stays true and only success turns
    // false.
    const BridgeLink::Reply refused = link.request(QStringLiteral("bridge"), QStringLiteral("no_such_command"));
    EXPECT_TRUE(refused.reachable);
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST(BridgeLinkTest, AMissingBridgeIsUnreachableNotAFailureReply)
{
    TempHome home;
    // No daemon is started in this home, so nothing listens at the path.
    BridgeLink link(BridgeLink::socketPathIn(home.filePath(QStringLiteral(".cache/halvorn"))));
    link.connectTimeout = std::chrono::milliseconds(200);
    const BridgeLink::Reply reply = link.request(QStringLiteral("reminders"), QStringLiteral("lists"));
    EXPECT_FALSE(reply.reachable);
    EXPECT_FALSE(reply.success);
    // Only the start of the message is fixed; what follows may vary.
    EXPECT_TRUE(reply.error.startsWith(QStringLiteral("halvorn-bridge is not reachable")));
}

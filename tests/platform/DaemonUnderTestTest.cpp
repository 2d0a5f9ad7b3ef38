/*
 * Runs real programs as child processes through DaemonUnderTest, each in a temporary home, and
 * checks what the helper reports about them. A working server is followed from ready, through one
 * query, to its stop. Programs that end at once or do not exist must show up as not ready, with an
 * error text. The last case launches nothing and only checks that two binaries are executable.
 */
#include "platform/UnixSocketServer.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A namespace of its own: test files are compiled together in batches.
namespace daemon_under_test_test {

namespace {
const QString kServer = QStringLiteral(PLATFORM_TEST_SERVER);
}

TEST(DaemonUnderTest, StartsServerInHomeAnswersQueriesAndStopsCleanly)
{
    TempHome home;
    const QString socket = home.cacheDir() + QStringLiteral("/test.sock");
    // The socket path goes in twice: among the program's own arguments and as a separate argument
    // to launch(), which gets one even when the program is not told of it.
    auto daemon = DaemonUnderTest::launch(home, kServer, {QStringLiteral("serve"), socket}, socket,
                                          QStringLiteral("server.log"));
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    EXPECT_TRUE(daemon->process().isRunning());

    const QJsonObject reply = daemon->query({{QStringLiteral("module"), QStringLiteral("gtd")},
                                             {QStringLiteral("cmd"), QStringLiteral("metrics")}});
    EXPECT_TRUE(reply.value(QStringLiteral("success")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("cmd")).toString(), QStringLiteral("metrics"));

    EXPECT_EQ(daemon->stop(), 0);
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_TRUE(daemon->log().contains("stopped"));
    // Querying after stop() must give an empty object.
    EXPECT_TRUE(daemon->query({}).isEmpty());
}

TEST(DaemonUnderTest, ProgramThatEndsEarlyIsReportedWithItsLog)
{
    TempHome home;
    const QString socket = home.cacheDir() + QStringLiteral("/never.sock");
    auto daemon = DaemonUnderTest::launch(home, kServer, {QStringLiteral("exit"), QStringLiteral("3")}, socket,
                                          QStringLiteral("early.log"));
    EXPECT_FALSE(daemon->isReady());
    EXPECT_TRUE(daemon->error().contains(QStringLiteral("status 3")));
    EXPECT_TRUE(daemon->error().contains(QStringLiteral("err line")));
    // The program has already ended by itself, yet stop() still returns its exit status, 3.
    EXPECT_EQ(daemon->stop(), 3);

    // Nothing was created under this path in the temporary home, so the start itself fails;
    // launch() must still return an object that can be asked for its error.
    auto missing = DaemonUnderTest::launch(home, home.filePath(QStringLiteral("no-such-program")), {}, socket,
                                           QStringLiteral("x.log"));
    EXPECT_FALSE(missing->isReady());
    EXPECT_FALSE(missing->error().isEmpty());
}

TEST(DaemonUnderTest, DaemonsAreLookedUpInResourcesFolder)
{
    EXPECT_TRUE(QFileInfo(DaemonUnderTest::resourcesDir() + QStringLiteral("/halvornd")).isExecutable());
    EXPECT_TRUE(QFileInfo(DaemonUnderTest::resourcesDir() + QStringLiteral("/halvorn-bridge")).isExecutable());
}

} // namespace daemon_under_test_test

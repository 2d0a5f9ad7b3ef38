// halvornd started under a limit of open files too low for its threads:
// each thread takes a descriptor for its event loop as it starts, and one
// that finds none ends the process. Whatever the limit, the daemon either
// serves or exits with a status and says why; a signal never ends it.
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

TEST(LowDescriptorLimitStart, HalvorndServesOrExitsSayingWhyAtEveryLimit)
{
    // Limits around the least it serves with; `ulimit -n` sets the hard
    // limit too, so the daemon cannot raise it.
    for (const int limit : {16, 20, 24, 28, 31, 32, 40}) {
        SCOPED_TRACE(limit);
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        const QStringList args{QStringLiteral("-c"), QStringLiteral("ulimit -n %1 && exec \"$0\" \"$@\"").arg(limit),
                               DaemonUnderTest::resourcesDir() + QStringLiteral("/halvornd"), QStringLiteral("--no-watch")};
        auto daemon = DaemonUnderTest::launch(home, QStringLiteral("/bin/sh"), args, home.cacheDir() + QStringLiteral("/halvorn.sock"),
                                              QStringLiteral("halvornd.log"));
        if (daemon->isReady()) {
            const QJsonObject reply = daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}}, 60s);
            EXPECT_FALSE(reply.isEmpty()) << "no reply at a limit of " << limit;
        }
        const bool served = daemon->isReady();
        const int status = daemon->stop();
        EXPECT_LT(status, 128) << "ended by signal " << status - 128 << "; log:\n" << daemon->log().constData();
        if (!served) {
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(daemon->log().contains("cannot serve")) << daemon->log().constData();
        }
        if (limit >= 32) {
            EXPECT_TRUE(served) << qPrintable(daemon->error());
        }
    }
}

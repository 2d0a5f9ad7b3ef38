#include "platform/ChildProcess.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono_literals;

// A namespace of its own: test files are compiled together in batches.
namespace child_lifetime_test {

namespace {
const QString kServer = QStringLiteral(PLATFORM_TEST_SERVER);
const QString kParent = QStringLiteral(PLATFORM_CHILD_PARENT);

// This test process adopts the orphans of its descendants, so it can reap a
// grandchild whose parent was killed and see how the grandchild ended.
class ChildLifetime : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

    // Reaps `pid` if it ends within `timeout`.
    static std::optional<ChildExit> reap(pid_t pid, std::chrono::milliseconds timeout)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            int status = 0;
            const pid_t got = ::waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                if (WIFSIGNALED(status))
                    return ChildExit{ChildExit::Kind::Signalled, WTERMSIG(status)};
                return ChildExit{ChildExit::Kind::Exited, WEXITSTATUS(status)};
            }
            if (got < 0)
                return std::nullopt;
            std::this_thread::sleep_for(5ms);
        } while (timer.elapsed() < timeout.count());
        return std::nullopt;
    }

    // Starts the parent program in `mode` with a sleeping child; the child's pid.
    pid_t startParent(ChildProcess &parent, const char *mode)
    {
        const QString log = home.filePath(QStringLiteral("parent.log"));
        parent.setLogFile(log, false);
        [&] { ASSERT_TRUE(parent.start()); }();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray line = file.readLine();
                if (line.startsWith("child ") && line.endsWith('\n'))
                    return pid_t(line.mid(6).trimmed().toLongLong());
            }
            std::this_thread::sleep_for(5ms);
        }
        ADD_FAILURE() << mode << ": the parent never reported its child";
        return -1;
    }

    TempHome home;
};
} // namespace

// A child asked to end with its parent gets SIGTERM when the parent is
// killed outright; one not asked keeps running as an orphan.
TEST_F(ChildLifetime, ChildEndsWithKilledParentOnlyWhenAsked)
{
    for (const bool endWithParent : {true, false}) {
        SCOPED_TRACE(endWithParent ? "end-with-parent" : "outlive");
        ChildProcess parent(kParent, {QLatin1String(endWithParent ? "end-with-parent" : "outlive"), kServer,
                                      QStringLiteral("sleep")});
        const pid_t child = startParent(parent, endWithParent ? "end-with-parent" : "outlive");
        ASSERT_GT(child, 0);
        ASSERT_EQ(::kill(child, 0), 0);

        ASSERT_TRUE(parent.sendSignal(SIGKILL));
        ASSERT_TRUE(parent.waitForFinished(5s));
        if (endWithParent) {
            const auto exit = reap(child, 3s);
            ASSERT_TRUE(exit) << "the child outlived its parent";
            EXPECT_TRUE(exit->signalledBy(SIGTERM)) << int(exit->kind) << " " << exit->code;
        } else {
            EXPECT_FALSE(reap(child, 300ms)) << "the child ended without being asked to";
            ::kill(child, SIGKILL);
            const auto exit = reap(child, 3s);
            ASSERT_TRUE(exit);
            EXPECT_TRUE(exit->signalledBy(SIGKILL));
        }
    }
}

// The parent-death signal follows the thread that forked: a child started
// from a thread that then ends must keep running while this process lives.
TEST_F(ChildLifetime, ChildStartedFromShortLivedThreadOutlivesThatThread)
{
    ChildProcess child(kServer, {QStringLiteral("sleep")});
    child.setEndWithParent(true);
    bool started = false;
    std::thread([&] { started = child.start(); }).join();
    ASSERT_TRUE(started);
    EXPECT_FALSE(child.waitForFinished(300ms)) << "the child ended with the thread that started it";
    EXPECT_TRUE(child.terminate(3s).signalledBy(SIGTERM));
}

} // namespace child_lifetime_test

#include "platform/DescriptorLimit.h"
#include "platform/UnixSocketClient.h"
#include "support/DaemonUnderTest.h"
#include "support/DescriptorSlots.h"
#include "support/HostileClients.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {
// Longest a plain request may take while the hostile clients are busy; the
// daemon answers it in milliseconds when nothing holds it up, so this only
// leaves room for a machine with every core busy.
constexpr qint64 kPromptMs = 5000;

// A GTD tree whose task list is a reply of well over a megabyte.
QByteArray manyTasks(int count)
{
    QByteArray org = "#+TITLE: Work\n";
    for (int i = 0; i < count; ++i)
        org += "* TODO Task number " + QByteArray::number(i) + " with a title long enough to weigh something\n"
               "  :PROPERTIES:\n"
               "  :ID: task-" + QByteArray::number(i) + "\n"
               "  :END:\n"
               "  Some notes for the task, so that its reply carries a body as well.\n";
    return org;
}
}

// Clients that never read a large reply, read it a byte at a time, or send
// an endless line do not hold up anyone else's requests.
TEST(HalvorndSlowClients, PlainRequestsAreAnsweredPromptlyBesideHostileClients)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), manyTasks(6000)));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
    const auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());

    const QByteArray tasksRequest = R"({"module":"gtd","cmd":"tasks"})" "\n";
    const UnixSocketResult full = UnixSocketClient::exchange(daemon->socketPath(), tasksRequest, 60s);
    ASSERT_TRUE(full.ok) << qPrintable(full.error);
    ASSERT_EQ(QJsonDocument::fromJson(full.reply).object().value("data").toArray().size(), 6001);
    ASSERT_GT(full.reply.size(), 1024 * 1024);

    HostileClients hostile({.socketPath = daemon->socketPath(),
                            .request = tasksRequest,
                            .nonReaders = 16,
                            .slowReaders = 16,
                            .dribbleHead = R"({"module":"gtd","cmd":"inbox_tasks","params":{"note":")",
                            .dribbleBytes = 6 * 1024 * 1024});
    // The plain requests start once the daemon is writing to every hostile
    // client (their replies built, the non-readers' buffers full, the slow
    // readers taking a byte at a time, the endless line coming in): what is
    // timed is whether those clients hold anyone up, not how long a busy
    // machine takes to build their replies.
    ASSERT_TRUE(hostile.waitUntilEngaged(60s)) << qPrintable(hostile.failures());

    const QList<QByteArray> plain = {R"({"module":"gtd","cmd":"metrics"})" "\n",
                                     R"({"module":"gtd","cmd":"inbox_tasks"})" "\n"};
    qint64 longest = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        const UnixSocketResult result = UnixSocketClient::exchange(daemon->socketPath(), plain[i % 2], 60s);
        longest = std::max(longest, timer.elapsed());
        ASSERT_TRUE(result.ok) << "request " << i << ": " << qPrintable(result.error);
        EXPECT_TRUE(QJsonDocument::fromJson(result.reply).object().value("success").toBool()) << result.reply.left(300).constData();
    }
    EXPECT_LT(longest, kPromptMs) << "longest wait " << longest << " ms";
    EXPECT_TRUE(daemon->process().isRunning());
}

// With descriptors for one connection at a time (a low limit, lowered while
// the daemon runs), clients that never read their replies are given up as
// soon as another connection waits, and those queued beyond what the one
// connection clears soon are refused at once: a probe queued behind them is
// answered. Giving each up in turn, after the 50 ms a reader is allowed to
// take the first of its reply, kept a probe behind 1,000 of them waiting for
// at least 50 s on any machine; giving each up after the 10 s a silent reader
// is allowed, for hours.
TEST(HalvorndSlowClients, NonReadersDoNotKeepAProbeWaitingAtALowLimit)
{
    DescriptorLimit::raiseToHard(); // a thousand clients in this process
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/work.org"), manyTasks(300)));
    const auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
    const QByteArray tasksRequest = R"({"module":"gtd","cmd":"tasks"})" "\n";
    ASSERT_TRUE(UnixSocketClient::exchange(daemon->socketPath(), tasksRequest, 60s).ok);

    // Room for a couple of dozen more descriptors: after the margin the
    // process keeps and what its handlers may open, one connection.
    const pid_t pid = pid_t(daemon->process().pid());
    rlimit limit{};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = rlim_t(DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), 24));
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

    const QByteArray metricsRequest = R"({"module":"gtd","cmd":"metrics"})" "\n";
    struct Case
    {
        int nonReaders;
        std::chrono::milliseconds bound; // "never", generously: a probe is answered in well under a second
    };
    for (const Case &c : {Case{30, 9s}, Case{1000, 30s}}) {
        SCOPED_TRACE(c.nonReaders);
        HostileClients hostile({.socketPath = daemon->socketPath(), .request = tasksRequest, .nonReaders = c.nonReaders, .slowReaders = 0});
        const UnixSocketResult probe = UnixSocketClient::exchange(daemon->socketPath(), metricsRequest, c.bound);
        ASSERT_TRUE(probe.ok) << qPrintable(probe.error);
        EXPECT_TRUE(QJsonDocument::fromJson(probe.reply).object().value("success").toBool()) << probe.reply.constData();
    }
    EXPECT_TRUE(daemon->process().isRunning());
}

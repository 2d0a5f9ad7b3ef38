// The real halvorn-bridge with one reminder list on a network mount whose
// server stops answering (a writable FUSE folder whose statfs, or one step of
// writing a file, waits until the test releases it) beside a local list.
// While a create into the stalled list is held, creates into the local list,
// the local list itself and calendar/today are answered (before the held
// create is); once the folder answers, the held create answers as made, and
// every reminder is there once. Each answer time is printed; the bounds on
// the waits only catch a hang (the fault held the requests as long as the
// stall).
#include "support/DaemonUnderTest.h"
#include "support/StallingFolder.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kAnswerBound = 60s;
const QString kReminders = QStringLiteral(".local/share/halvorn/reminders/");

struct Stall
{
    const char *name;
    // Empty: the file system itself (statfs) waits, which holds no write.
    std::optional<StallingFolder::WriteStep> step;
};

class StalledReminderListTest : public ::testing::TestWithParam<Stall>
{
protected:
    void SetUp() override
    {
        home.writeFile(kReminders + "local/displayname", "Local\n");
        home.writeFile("list-server/displayname", "Shared\n");
        folder = std::make_unique<StallingFolder>(home.filePath("list-server"), home.filePath(kReminders + "shared"),
                                                  StallingFolder::Access::Writable);
        if (!folder->isMounted())
            GTEST_SKIP() << "no folder whose operations wait: " << folder->why().toStdString();
        bridge = DaemonUnderTest::bridge(home);
        ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
    }

    void TearDown() override
    {
        if (folder)
            folder->release();
        bridge.reset();
        folder.reset();
    }

    QJsonObject create(const QString &title, const QString &list)
    {
        return bridge->query({{"module", "reminders"},
                              {"cmd", "create"},
                              {"params", QJsonObject{{"title", title}, {"list", list}}}},
                             kAnswerBound);
    }

    // The titles of every reminder, as the bridge lists them.
    QStringList titles()
    {
        const QJsonObject reply = bridge->query({{"module", "reminders"}, {"cmd", "list"}}, kAnswerBound);
        EXPECT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
        QStringList found;
        for (const QJsonValue &reminder : reply.value("data").toObject().value("reminders").toArray())
            found << reminder.toObject().value("title").toString();
        found.sort();
        return found;
    }

    TempHome home;
    std::unique_ptr<StallingFolder> folder;
    std::unique_ptr<DaemonUnderTest> bridge;
};

} // namespace

TEST_P(StalledReminderListTest, AStalledListCostsOnlyItsOwnRequests)
{
    const Stall stall = GetParam();
    // Both lists read once, as a running bridge has.
    ASSERT_EQ(titles(), QStringList());

    if (stall.step)
        folder->stallWrites(*stall.step);
    else
        folder->stallFileSystem();
    std::atomic<bool> heldAnswered{false};
    QJsonObject held;
    std::thread holder([&] {
        held = create("Into the shared list", "Shared");
        heldAnswered = true;
    });
    const auto joinHolder = qScopeGuard([&] {
        folder->release();
        if (holder.joinable())
            holder.join();
    });
    if (stall.step)
        ASSERT_TRUE(folder->waitForStalledWrite(*stall.step));
    else
        ASSERT_TRUE(folder->waitForStalledLook("/"));

    QElapsedTimer took;
    qint64 slowest = 0;
    for (int i = 0; i < 10; ++i) {
        took.start();
        const QJsonObject reply = create(QStringLiteral("Local %1").arg(i), "Local");
        slowest = std::max(slowest, took.elapsed());
        EXPECT_TRUE(reply.value("success").toBool()) << i << ": " << reply.value("error").toString().toStdString();
    }
    took.start();
    const QJsonObject local = bridge->query(
        {{"module", "reminders"}, {"cmd", "list"}, {"params", QJsonObject{{"list", "Local"}}}}, kAnswerBound);
    EXPECT_EQ(local.value("data").toObject().value("count").toInt(), 10) << local.value("error").toString().toStdString();
    const QJsonObject today = bridge->query({{"module", "calendar"}, {"cmd", "today"}}, kAnswerBound);
    EXPECT_TRUE(today.value("success").toBool()) << today.value("error").toString().toStdString();
    std::cout << stall.name << ": 10 local creates, the slowest answered in " << slowest
              << " ms; the local list and calendar/today in " << took.elapsed() << " ms\n";
    // A write held in the folder is still held: the local requests did not
    // wait for it.
    if (stall.step) {
        EXPECT_FALSE(heldAnswered.load());
    }

    folder->release();
    holder.join();
    // The held create was made, and says so.
    EXPECT_TRUE(held.value("success").toBool()) << held.value("error").toString().toStdString();
    EXPECT_EQ(QDir(home.filePath("list-server")).entryList({"*.ics"}, QDir::Files).size(), 1);
    QStringList expected{"Into the shared list"};
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("Local %1").arg(i);
    expected.sort();
    // Listed once the folder answers again.
    const auto until = std::chrono::steady_clock::now() + kAnswerBound;
    QStringList listed = titles();
    while (listed != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
        listed = titles();
    }
    EXPECT_EQ(listed, expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, StalledReminderListTest,
                         ::testing::Values(Stall{"statfs", std::nullopt},
                                           Stall{"create", StallingFolder::WriteStep::Create},
                                           Stall{"write", StallingFolder::WriteStep::Write},
                                           Stall{"fsync", StallingFolder::WriteStep::Sync},
                                           Stall{"rename", StallingFolder::WriteStep::Rename}),
                         [](const ::testing::TestParamInfo<Stall> &info) { return std::string(info.param.name); });

#include "ShellTestSupport.h"

#include "data/GTDCache.h"
#include "data/sections/GTDStore.h"
#include "platform/NotificationCenter.h"
#include "base/AppNotifications.h"
#include "shell/DaemonManager.h"
#include "shell/ProfileSwitcher.h"
#include "support/DaemonUnderTest.h"
#include "support/FakeDaemon.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

namespace N = AppNotifications;

class ProfileSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeDaemonScript(home, QStringLiteral("halvornd"), countingChild("halvornd"));
        writeDaemonScript(home, QStringLiteral("halvorn-bridge"), countingChild("bridge"));
        DaemonManager::Settings s;
        s.resourcesDir = home.filePath(QStringLiteral("res"));
        s.cacheDir = home.cacheDir();
        s.launchGap = std::chrono::milliseconds(20);
        daemons = std::make_unique<DaemonManager>(s);
        daemons->startAll();
        // The stand-ins have run their first line: a switch that ends one
        // before that would leave nothing to count.
        (void)QTest::qWaitFor([this] {
            return home.readFile(QStringLiteral("halvornd.starts")).count('\n') == 1
                && home.readFile(QStringLiteral("bridge.starts")).count('\n') == 1;
        }, 15000);
        switcher = std::make_unique<ProfileSwitcher>(daemons.get());
        switcher->setTiming({50, 20, 5, 20, 3});
        for (const QString &name : {N::gtdDataDidChange, N::gtdProfileSwitched})
            NotificationCenter::instance().observe(name, &owner, [this](const Notification &n) {
                posted.append(n.name);
            });
    }
    void TearDown() override { daemons->stopAll(); }

    TempHome home;
    std::unique_ptr<DaemonManager> daemons;
    std::unique_ptr<ProfileSwitcher> switcher;
    QObject owner;
    QStringList posted;
};

} // namespace

// halvornd is restarted through the supervisor (it stays supervised), and
// once it answers the cache is emptied, the sections store refreshed, and the
// two notifications follow in order. A stand-in answers the readiness probes
// on halvornd's socket.
TEST_F(ProfileSwitch, RestartsHalvorndAndPostsDataChangeThenSwitched)
{
    FakeDaemon halvornd(home.cacheDir() + QStringLiteral("/halvorn.sock"));
    halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"),
                      QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("next"), 1}}}});
    const qint64 before = daemons->pid(DaemonManager::Daemon::Halvornd);
    const qint64 bridgeBefore = daemons->pid(DaemonManager::Daemon::Bridge);
    GTDCache::shared().set(QStringLiteral("config:profiles"), QJsonValue(1), 60);
    QSignalSpy finished(switcher.get(), &ProfileSwitcher::finished);
    GTDStore store;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isRefreshing(); }, 15000));
    store.onUpdate = [this] { posted.append(QStringLiteral("store refreshed")); };
    // The store loads in the background: its refresh has started when the
    // notifications go out, and delivers some time later.
    bool refreshingAtPost = false;
    NotificationCenter::instance().observe(N::gtdDataDidChange, &owner, [&](const Notification &) {
        refreshingAtPost = store.isRefreshing() || posted.contains(QStringLiteral("store refreshed"));
    });
    switcher->setStore(&store);

    switcher->handleProfileChange({N::gtdProfileChanged, nullptr, {{QStringLiteral("profile"), QStringLiteral("work")}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 15000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.contains(QStringLiteral("store refreshed")); }, 15000));
    EXPECT_TRUE(refreshingAtPost);
    QStringList notifications = posted;
    notifications.removeAll(QStringLiteral("store refreshed"));
    EXPECT_EQ(notifications, (QStringList{N::gtdDataDidChange, N::gtdProfileSwitched}));
    EXPECT_FALSE(GTDCache::shared().get(QStringLiteral("config:profiles")).has_value());

    const qint64 after = daemons->pid(DaemonManager::Daemon::Halvornd);
    EXPECT_GT(after, 0);
    EXPECT_NE(after, before);
    EXPECT_NE(::kill(pid_t(before), 0), 0);
    EXPECT_TRUE(daemons->halvorndRunning());
    EXPECT_EQ(daemons->pid(DaemonManager::Daemon::Bridge), bridgeBefore);
    (void)QTest::qWaitFor([&] { return home.readFile(QStringLiteral("halvornd.starts")).count('\n') == 2; }, 15000);
    EXPECT_EQ(home.readFile(QStringLiteral("halvornd.starts")).count('\n'), 2)
        << home.readFile(QStringLiteral("halvornd.starts")).toStdString();
    // Still supervised: stopping all ends the restarted daemon too.
    daemons->stopAll();
    EXPECT_NE(::kill(pid_t(after), 0), 0);
}

// A daemon that never answers: the switch gives up without refreshing.
TEST_F(ProfileSwitch, SilentDaemonRefreshesNothing)
{
    QSignalSpy finished(switcher.get(), &ProfileSwitcher::finished);
    GTDStore store;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isRefreshing(); }, 15000));
    store.onUpdate = [this] { posted.append(QStringLiteral("store refreshed")); };
    switcher->setStore(&store);
    switcher->handleProfileChange({N::gtdProfileChanged, nullptr, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(daemons->halvorndRunning());
}

// A second switch while one runs supersedes it: one refresh, for the last.
TEST_F(ProfileSwitch, ASecondSwitchSupersedesTheFirst)
{
    FakeDaemon halvornd(home.cacheDir() + QStringLiteral("/halvorn.sock"));
    halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"),
                      QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), QJsonObject()}});
    QSignalSpy finished(switcher.get(), &ProfileSwitcher::finished);
    switcher->handleProfileChange({N::gtdProfileChanged, nullptr, {}});
    switcher->handleProfileChange({N::gtdProfileChanged, nullptr, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 1; }, 15000));
    // Each step of the first switch had its timer armed before the same
    // step of the second, so a first switch that went on would be at least
    // as far once the second finished, or have its probe still in the
    // background: once that is idle and a marker came through, nothing more
    // can come.
    ASSERT_TRUE(halvornd.barrier());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(posted, (QStringList{N::gtdDataDidChange, N::gtdProfileSwitched}));
}

// End to end with our real halvornd (and halvorn-bridge) under the supervisor.
TEST(ProfileSwitchRealDaemon, RealHalvorndAnswersAfterTheRestart)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call Anna\n"));
    DaemonManager::Settings s;
    s.resourcesDir = DaemonUnderTest::resourcesDir();
    s.cacheDir = home.cacheDir();
    s.launchGap = std::chrono::milliseconds(20);
    DaemonManager daemons(s);
    daemons.startAll();
    ASSERT_TRUE(QTest::qWaitFor([] { return ProfileSwitcher::checkDaemonConnection(); }, 10000));
    const qint64 before = daemons.pid(DaemonManager::Daemon::Halvornd);

    ProfileSwitcher switcher(&daemons);
    switcher.setTiming({200, 100, 50, 200, 10});
    QStringList posted;
    QObject owner;
    for (const QString &name : {N::gtdDataDidChange, N::gtdProfileSwitched})
        NotificationCenter::instance().observe(name, &owner, [&](const Notification &n) { posted.append(n.name); });
    QSignalSpy finished(&switcher, &ProfileSwitcher::finished);
    switcher.handleProfileChange({N::gtdProfileChanged, nullptr, {{QStringLiteral("profile"), QStringLiteral("home")}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 15000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(posted, (QStringList{N::gtdDataDidChange, N::gtdProfileSwitched}));
    EXPECT_NE(daemons.pid(DaemonManager::Daemon::Halvornd), before);
    daemons.stopAll();
}

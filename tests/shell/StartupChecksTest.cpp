#include "platform/Dispatch.h"
#include "shell/DaemonManager.h"
#include "shell/StartupCheckManager.h"
#include "support/DaemonUnderTest.h"
#include "support/FakeDaemon.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Status = StartupCheck::Status;

QJsonObject ok(const QJsonObject &data)
{
    return {{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
}

QList<Status> statuses(const StartupCheckManager &m)
{
    QList<Status> out;
    for (const StartupCheck &c : m.checks())
        out.append(c.status);
    return out;
}

bool runToEnd(StartupCheckManager &m)
{
    m.setTiming({0, 0, 0, 0});
    m.runAllChecks();
    return QTest::qWaitFor([&] { return m.isComplete(); }, 10000);
}

class StartupChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/halvorn.db"), ""));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), ""));
        halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"),
                          ok({{QStringLiteral("next"), 3}, {QStringLiteral("inbox"), 1}}));
        bridge.setReply(QStringLiteral("bridge"), QStringLiteral("ping"), ok({{QStringLiteral("pong"), true}}));
        bridge.setReply(QStringLiteral("calendar"), QStringLiteral("calendars"),
                        ok({{QStringLiteral("calendars"), QJsonArray{QJsonObject{{QStringLiteral("id"), "c"}}}}}));
        bridge.setReply(QStringLiteral("reminders"), QStringLiteral("lists"),
                        ok({{QStringLiteral("lists"), QJsonArray{QJsonObject{{QStringLiteral("id"), "l"}}}}}));
    }

    TempHome home;
    FakeDaemon halvornd{home.cacheDir() + QStringLiteral("/halvorn.sock")};
    FakeDaemon bridge{home.cacheDir() + QStringLiteral("/halvorn-bridge.sock")};
};

} // namespace

TEST_F(StartupChecks, AllSixPassInOrder)
{
    StartupCheckManager manager;
    EXPECT_EQ(manager.currentStatus(), QStringLiteral("Initializing..."));
    QStringList seen;
    QObject::connect(&manager, &StartupCheckManager::currentStatusChanged,
                     [&](const QString &s) { seen.append(s); });
    QSignalSpy completed(&manager, &StartupCheckManager::completed);
    ASSERT_TRUE(runToEnd(manager));
    EXPECT_EQ(statuses(manager), QList<Status>(6, Status::Success));
    EXPECT_EQ(seen, (QStringList{"Checking daemon...", "Checking bridge...", "Checking database...",
                                 "Checking GTD directory...", "Checking calendar...", "Checking reminders...",
                                 "Ready"}));
    EXPECT_FALSE(manager.needsSetup());
    EXPECT_EQ(completed.count(), 1);
    // The metrics, then the configured root for the GTD folder check.
    const QList<QJsonObject> sent = halvornd.requestObjects();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value(QStringLiteral("module")).toString(), QStringLiteral("gtd"));
    EXPECT_EQ(sent[0].value(QStringLiteral("cmd")).toString(), QStringLiteral("metrics"));
    EXPECT_EQ(sent[1].value(QStringLiteral("module")).toString(), QStringLiteral("config"));
}

// Failures of the bridge, calendar and reminders only show; the status still
// ends "Ready".
TEST_F(StartupChecks, NonCriticalFailuresStillComplete)
{
    bridge.setReply(QStringLiteral("bridge"), QStringLiteral("ping"),
                    QJsonObject{{QStringLiteral("success"), QStringLiteral("true")}});
    bridge.setReply(QStringLiteral("calendar"), QStringLiteral("calendars"),
                    QJsonObject{{QStringLiteral("success"), false},
                                {QStringLiteral("error"), QStringLiteral("Calendar access denied")}});
    bridge.setReply(QStringLiteral("reminders"), QStringLiteral("lists"), ok({{QStringLiteral("lists"), QJsonArray()}}));
    LogCapture log;
    StartupCheckManager manager;
    ASSERT_TRUE(runToEnd(manager));
    EXPECT_EQ(statuses(manager), (QList<Status>{Status::Success, Status::Failed, Status::Success, Status::Success,
                                                Status::Failed, Status::Failed}));
    EXPECT_EQ(manager.currentStatus(), QStringLiteral("Ready"));
    EXPECT_FALSE(manager.needsSetup());
    // Each outcome is logged, a failure with its reason.
    const QString lines = log.text();
    EXPECT_TRUE(lines.contains("[startup] check daemon: passed\n")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("[startup] check bridge: failed: halvorn-bridge answered without success\n"))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains("[startup] check calendar: failed: halvorn-bridge answered without success: "
                               "Calendar access denied\n"))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains("[startup] check reminders: failed: no lists found\n")) << lines.toStdString();
}

// A bridge that is on its way but never answers fails its checks once the
// patience has run out; one that is not on its way fails at once.
TEST_F(StartupChecks, ABridgeThatNeverAnswersFailsItsChecksWithTheReason)
{
    for (const bool onItsWay : {true, false}) {
        SCOPED_TRACE(onItsWay);
        TempHome bare; // no bridge socket here
        ASSERT_TRUE(bare.writeFile(QStringLiteral(".cache/halvorn/halvorn.db"), ""));
        ASSERT_TRUE(bare.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), ""));
        FakeDaemon halvorndHere{bare.cacheDir() + QStringLiteral("/halvorn.sock")};
        halvorndHere.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"), ok({{QStringLiteral("next"), 3}}));
        LogCapture log;
        StartupCheckManager manager;
        manager.setTiming({0, 0, 0, 600});
        manager.setOnItsWay([onItsWay](DaemonManager::Daemon daemon) {
            return onItsWay && daemon == DaemonManager::Daemon::Bridge;
        });
        QElapsedTimer took;
        took.start();
        manager.runAllChecks();
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isComplete(); }, 30000));
        EXPECT_EQ(statuses(manager), (QList<Status>{Status::Success, Status::Failed, Status::Success, Status::Success,
                                                    Status::Failed, Status::Failed}));
        if (onItsWay) {
            EXPECT_GE(took.elapsed(), 3 * 600); // bridge, calendar and reminders each waited
        }
        for (const char *id : {"bridge", "calendar", "reminders"})
            EXPECT_TRUE(log.text().contains(QStringLiteral("[startup] check %1: failed: no answer from halvorn-bridge\n")
                                                .arg(QLatin1String(id))))
                << log.text().toStdString();
    }
}

// A splash closed (or Tarsel quitting) while a check waits for a bridge on
// its way ends the wait: the worker does not ask on for the whole patience,
// which held quitting until it ran out.
TEST(StartupChecksClosing, ClosingTheChecksEndsTheirWaitForADaemon)
{
    TempHome bare; // no bridge socket here
    ASSERT_TRUE(bare.writeFile(QStringLiteral(".cache/halvorn/halvorn.db"), ""));
    ASSERT_TRUE(bare.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), ""));
    FakeDaemon halvorndHere{bare.cacheDir() + QStringLiteral("/halvorn.sock")};
    halvorndHere.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"), ok({{QStringLiteral("next"), 3}}));
    auto manager = std::make_unique<StartupCheckManager>();
    manager->setTiming({0, 0, 0, 600000});
    manager->setOnItsWay([](DaemonManager::Daemon daemon) { return daemon == DaemonManager::Daemon::Bridge; });
    manager->runAllChecks();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager->checks().at(1).status == Status::Checking; }, 30000));
    manager.reset();
    // Within a bound that only catches the ten-minute patience being waited out.
    EXPECT_TRUE(backgroundPool().waitForDone(60000));
}

// A metrics reply without "next" fails the daemon check; a plain file where
// the GTD folder should be fails that check; both are critical.
TEST_F(StartupChecks, CriticalFailuresNeedSetupButEveryCheckRuns)
{
    halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"), ok({{QStringLiteral("inbox"), 1}}));
    QDir(home.filePath(QStringLiteral("Documents/GTD"))).removeRecursively();
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD"), "not a folder"));
    StartupCheckManager manager;
    ASSERT_TRUE(runToEnd(manager));
    EXPECT_EQ(statuses(manager), (QList<Status>{Status::Failed, Status::Success, Status::Success, Status::Failed,
                                                Status::Success, Status::Success}));
    EXPECT_EQ(manager.currentStatus(), QStringLiteral("Setup required"));
    EXPECT_TRUE(manager.needsSetup());
}

// Started together with the checks, halvornd answers only after its first
// scan: the daemon check waits for it instead of asking Tarsel's user to set
// it up. The GTD folder is the root halvornd is configured with.
TEST(StartupChecksWaiting, TheDaemonCheckWaitsForAStartingHalvorndAndTheConfiguredRoot)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/halvorn.db"), ""));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Notes/gtd/Inbox.org"), ""));
    // Its process runs (it is this one, for the test).
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/halvornd.pid"),
                               QByteArray::number(QCoreApplication::applicationPid())));
    StartupCheckManager manager;
    manager.setTiming({0, 0, 0, 30000});
    // The manager asks whether halvornd is on its way after each probe that
    // found no answer, before it asks again: counted here, the default
    // answer (the pid file) kept.
    std::atomic<int> askedOnItsWay{0};
    manager.setOnItsWay([&askedOnItsWay](DaemonManager::Daemon daemon) {
        if (daemon == DaemonManager::Daemon::Halvornd)
            ++askedOnItsWay;
        return StartupCheckManager::pidFileProcessLives(daemon);
    });
    manager.runAllChecks();
    // halvornd comes up only after the check found no answer three times.
    ASSERT_TRUE(QTest::qWaitFor([&] { return askedOnItsWay.load() >= 3 || manager.isComplete(); }, 30000));
    EXPECT_FALSE(manager.isComplete());
    EXPECT_EQ(manager.checks().at(0).status, Status::Checking);
    FakeDaemon halvornd{home.cacheDir() + QStringLiteral("/halvorn.sock")};
    halvornd.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"), ok({{QStringLiteral("next"), 3}}));
    halvornd.setReply(QStringLiteral("config"), QStringLiteral("get"),
                      ok({{QStringLiteral("gtd_root"), QStringLiteral("~/Notes/gtd")}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isComplete(); }, 30000));
    EXPECT_EQ(manager.checks().at(0).status, Status::Success);
    EXPECT_EQ(manager.checks().at(3).status, Status::Success);
    EXPECT_FALSE(manager.needsSetup());
}

// Tarsel starts halvornd, and halvorn-bridge a moment later, beside the
// checks: the bridge, calendar and reminders checks wait for the bridge
// still starting instead of failing on an ordinary start.
TEST(StartupChecksWithTheDaemons, TheChecksWaitForTheBridgeStartedAfterThem)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call Ann\n"));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/calendars/personal"))));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/reminders/Inbox"))));
    DaemonManager::Settings settings = DaemonManager::Settings::standard();
    settings.resourcesDir = DaemonUnderTest::resourcesDir();
    DaemonManager daemons(settings);
    LogCapture log;
    StartupCheckManager manager;
    manager.setOnItsWay([&daemons](DaemonManager::Daemon daemon) { return daemons.isRunningOrStarting(daemon); });
    daemons.startAll();
    EXPECT_TRUE(daemons.isRunningOrStarting(DaemonManager::Daemon::Bridge));
    EXPECT_FALSE(daemons.bridgeRunning());
    manager.runAllChecks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isComplete(); }, 90000));
    EXPECT_EQ(statuses(manager), QList<Status>(6, Status::Success)) << log.text().toStdString();
    for (const char *id : {"daemon", "bridge", "database", "gtd_dir", "calendar", "reminders"})
        EXPECT_TRUE(log.text().contains(QStringLiteral("[startup] check %1: passed\n").arg(QLatin1String(id))))
            << id << log.text().toStdString();
    daemons.stopAll();
    EXPECT_FALSE(daemons.isRunningOrStarting(DaemonManager::Daemon::Bridge));
}

#include "shell/DaemonManager.h"
#include "base/Logger.h"
#include "support/LogCapture.h"
#include "support/StallingFolder.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Daemon = DaemonManager::Daemon;

namespace {

// A temporary home with a resources folder of small script children standing
// in for halvornd and halvorn-bridge.
class Supervisor : public ::testing::Test
{
protected:
    void writeChild(const QString &name, const QByteArray &body)
    {
        const QString relative = QStringLiteral("res/") + name;
        ASSERT_TRUE(home.writeFile(relative, "#!/bin/sh\n" + body + "\n"));
        QFile::setPermissions(home.filePath(relative), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner);
    }

    // Both children serve until terminated, unless a test writes its own.
    void writeServingChildren()
    {
        writeChild(QStringLiteral("halvornd"), "echo \"halvornd $*\"\nexec sleep 30");
        writeChild(QStringLiteral("halvorn-bridge"), "echo \"bridge $*\"\nexec sleep 30");
    }

    std::unique_ptr<DaemonManager> makeManager()
    {
        DaemonManager::Settings settings = DaemonManager::Settings::standard();
        settings.resourcesDir = home.filePath(QStringLiteral("res"));
        settings.launchGap = 50ms;
        return std::make_unique<DaemonManager>(settings);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool processExists(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

    // startAll launches halvorn-bridge after the launch gap, on a timer.
    static bool startAndWaitForBridge(DaemonManager &manager)
    {
        QSignalSpy started(&manager, &DaemonManager::allStarted);
        manager.startAll();
        return started.count() == 1 || started.wait(5000);
    }

    TempHome home;
};

} // namespace

TEST_F(Supervisor, StartsBothChildrenWithTheirArgumentsPidFilesAndFreshLogs)
{
    writeServingChildren();
    home.writeFile(QStringLiteral(".cache/halvorn/halvornd-daemon-manager.log"), "old output\n");
    auto manager = makeManager();
    manager->startAll();
    // The launch gap does not hold the thread: halvornd runs, the bridge follows.
    EXPECT_TRUE(manager->halvorndRunning());
    EXPECT_FALSE(manager->bridgeRunning());
    QSignalSpy started(manager.get(), &DaemonManager::allStarted);
    ASSERT_TRUE(started.wait(5000));
    EXPECT_TRUE(manager->bridgeRunning());
    EXPECT_TRUE(manager->isHealthMonitoring());
    EXPECT_FALSE(manager->lastError().has_value());
    for (Daemon d : {Daemon::Halvornd, Daemon::Bridge}) {
        EXPECT_TRUE(processExists(manager->pid(d)));
        // Written beside the launch, not by it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return read(manager->pidPath(d)) == QByteArray::number(manager->pid(d)); },
                                    5000))
            << read(manager->pidPath(d)).constData();
    }
    EXPECT_EQ(manager->pidPath(Daemon::Halvornd), home.cacheDir() + QStringLiteral("/halvornd.pid"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return read(manager->logPath(Daemon::Bridge)) == "bridge daemon\n"
               && read(manager->logPath(Daemon::Halvornd)) == "halvornd --http --reminders\n";
    }, 3000)) << read(manager->logPath(Daemon::Halvornd)).constData();

    // A second start while they run changes nothing.
    const qint64 first = manager->pid(Daemon::Halvornd);
    QSignalSpy launched(manager.get(), &DaemonManager::launched);
    manager->startAll();
    EXPECT_EQ(launched.count(), 0);
    EXPECT_EQ(manager->pid(Daemon::Halvornd), first);

    manager->stopAll();
    EXPECT_FALSE(manager->halvorndRunning());
    EXPECT_FALSE(manager->bridgeRunning());
    EXPECT_FALSE(manager->isHealthMonitoring());
    EXPECT_FALSE(QFile::exists(manager->pidPath(Daemon::Halvornd)));
    EXPECT_FALSE(QFile::exists(manager->pidPath(Daemon::Bridge)));
    EXPECT_FALSE(processExists(first));
}

// From startAll until the bridge runs, the bridge is on its way without a
// gap: the start-up checks, asking from their own thread, took a moment in
// which the launch gap had ended but the launch had not yet marked it
// running for "not coming", and failed the bridge check at once.
TEST_F(Supervisor, TheBridgeIsOnItsWayWithoutAGapUntilItRuns)
{
    writeServingChildren();
    auto manager = makeManager();
    const auto onItsWay = manager->runningOrStartingProbe();
    std::atomic<bool> watching{true};
    std::atomic<bool> counting{false}; // from the start on; before it, "not coming" is right
    std::atomic<int> notComing{0};
    std::thread watcher([&] {
        while (watching.load()) {
            const bool counts = counting.load();
            if (counts && !onItsWay(Daemon::Bridge))
                ++notComing;
        }
    });
    auto joinWatcher = qScopeGuard([&] {
        watching = false;
        watcher.join();
    });
    QSignalSpy started(manager.get(), &DaemonManager::allStarted);
    manager->startAll();
    counting = true;
    ASSERT_TRUE(started.count() == 1 || started.wait(5000));
    ASSERT_TRUE(manager->bridgeRunning());
    counting = false;
    joinWatcher.dismiss();
    watching = false;
    watcher.join();
    EXPECT_EQ(notComing.load(), 0) << "times the bridge was seen neither running nor on its way";
    manager->stopAll();
    EXPECT_FALSE(onItsWay(Daemon::Bridge));
}

// halvornd starts with malloc on huge pages in its environment (so it has no
// reason to execute itself a second time), added to the malloc settings
// Tarsel has; a huge-page choice already made stands. The bridge's
// environment is Tarsel's.
TEST_F(Supervisor, HalvorndStartsWithMallocOnHugePagesInItsEnvironment)
{
    const QByteArray previous = qgetenv("GLIBC_TUNABLES");
    const bool hadPrevious = qEnvironmentVariableIsSet("GLIBC_TUNABLES");
    const auto restore = qScopeGuard([&] {
        if (hadPrevious)
            qputenv("GLIBC_TUNABLES", previous);
        else
            qunsetenv("GLIBC_TUNABLES");
    });
    const struct
    {
        const char *tarsel; // nullptr: not set
        QByteArray halvornd;
        QByteArray bridge;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1", ""},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", "glibc.malloc.arena_max=2"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
    };
    writeChild(QStringLiteral("halvornd"), "echo \"tunables=$GLIBC_TUNABLES\"\nexec sleep 30");
    writeChild(QStringLiteral("halvorn-bridge"), "echo \"tunables=$GLIBC_TUNABLES\"\nexec sleep 30");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tarsel ? c.tarsel : "unset");
        if (c.tarsel)
            qputenv("GLIBC_TUNABLES", c.tarsel);
        else
            qunsetenv("GLIBC_TUNABLES");
        auto manager = makeManager();
        ASSERT_TRUE(startAndWaitForBridge(*manager));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return read(manager->logPath(Daemon::Halvornd)) == "tunables=" + c.halvornd + "\n"
                   && read(manager->logPath(Daemon::Bridge)) == "tunables=" + c.bridge + "\n";
        }, 5000)) << read(manager->logPath(Daemon::Halvornd)).constData() << read(manager->logPath(Daemon::Bridge)).constData();
        manager->stopAll();
    }
}

TEST_F(Supervisor, CrashedChildIsRelaunchedAfterTwoSecondsAppendingToItsLog)
{
    // The first run fails with status 1; the relaunched one serves.
    writeChild(QStringLiteral("halvornd"),
               "if [ -e \"$HOME/ran\" ]; then echo second; exec sleep 30; fi\n"
               "touch \"$HOME/ran\"\necho first\nexit 1");
    writeChild(QStringLiteral("halvorn-bridge"), "exec sleep 30");
    auto manager = makeManager();
    QSignalSpy launched(manager.get(), &DaemonManager::launched);
    // The two seconds run from the moment the manager sees the child end to
    // the moment it begins the relaunch by marking the log. Starting the
    // children and waiting for the new one to run are not part of them: on a
    // busy machine each can take a second. The mark is watched from another
    // thread, as the launch holds the main thread until the child runs.
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> endedAt{-1};
    std::atomic<qint64> markedAt{-1};
    std::atomic<bool> stopWatching{false};
    QObject::connect(manager.get(), &DaemonManager::runningChanged, manager.get(), [&](Daemon d, bool running) {
        if (d == Daemon::Halvornd && !running && endedAt < 0)
            endedAt = clock.elapsed();
    });
    const QString logPath = manager->logPath(Daemon::Halvornd);
    std::thread watcher([&] {
        while (!stopWatching && !read(logPath).contains("----- relaunched by Tarsel at "))
            std::this_thread::sleep_for(2ms);
        markedAt = clock.elapsed();
    });
    const auto joinWatcher = qScopeGuard([&] {
        stopWatching = true;
        watcher.join();
    });
    const qint64 firstPid = [&] {
        manager->startAll();
        return manager->pid(Daemon::Halvornd);
    }();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.count() >= 2; }, 30000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.count() == 3; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return markedAt >= 0; }, 30000));
    ASSERT_GE(endedAt, 0);
    const qint64 elapsed = markedAt - endedAt;
    EXPECT_GE(elapsed, 1900);
    EXPECT_LT(elapsed, 4000); // not the next step of the back-off
    EXPECT_EQ(launched.last().at(0).value<Daemon>(), Daemon::Halvornd);
    const qint64 secondPid = manager->pid(Daemon::Halvornd);
    EXPECT_NE(secondPid, firstPid);
    EXPECT_TRUE(manager->halvorndRunning());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return read(manager->pidPath(Daemon::Halvornd)) == QByteArray::number(secondPid); }, 5000))
        << read(manager->pidPath(Daemon::Halvornd)).constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read(manager->logPath(Daemon::Halvornd)).contains("second"); }, 30000));
    const QByteArray log = read(manager->logPath(Daemon::Halvornd));
    EXPECT_TRUE(log.startsWith("first\n")) << log.constData();
    EXPECT_TRUE(log.contains("----- relaunched by Tarsel at ")) << log.constData();
    manager->stopAll();
}

namespace {
struct EndCase
{
    const char *name;
    const char *script;
    bool relaunched;
};
void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}
class ChildEnd : public Supervisor, public ::testing::WithParamInterface<EndCase>
{
};
} // namespace

// Exit status 0 and an end by SIGTERM are deliberate; anything else is a crash.
TEST_P(ChildEnd, OnlyAbnormalEndsAreRelaunched)
{
    writeChild(QStringLiteral("halvornd"),
               QByteArray("if [ -e \"$HOME/ran\" ]; then exec sleep 30; fi\ntouch \"$HOME/ran\"\n")
                   + GetParam().script);
    writeChild(QStringLiteral("halvorn-bridge"), "exec sleep 30");
    auto manager = makeManager();
    QSignalSpy launched(manager.get(), &DaemonManager::launched);
    LogCapture log;
    ASSERT_TRUE(startAndWaitForBridge(*manager));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->halvorndRunning(); }, 3000));
    // The end is judged in the turn that saw it: a relaunch is announced
    // there, before its delay begins.
    EXPECT_EQ(log.text().contains(QStringLiteral("halvornd crashed, attempting restart")), GetParam().relaunched)
        << log.text().toStdString();
    if (GetParam().relaunched) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return launched.count() == 3; }, 10000));
    }
    EXPECT_EQ(launched.count(), GetParam().relaunched ? 3 : 2);
    EXPECT_EQ(manager->halvorndRunning(), GetParam().relaunched);
    EXPECT_FALSE(manager->lastError().has_value());
    manager->stopAll();
}

INSTANTIATE_TEST_SUITE_P(Supervisor, ChildEnd,
                         ::testing::Values(EndCase{"exit0", "exit 0", false},
                                           EndCase{"sigterm", "kill -TERM $$", false},
                                           EndCase{"exit1", "exit 1", true},
                                           EndCase{"exit15", "exit 15", true},
                                           EndCase{"sigkill", "kill -KILL $$", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Supervisor, StopKillsAChildThatIgnoresSigtermAfterItsGraceAndNeverRelaunches)
{
    writeChild(QStringLiteral("halvornd"), "trap '' TERM\ntouch \"$HOME/trapped\"\nwhile :; do sleep 0.1; done");
    writeChild(QStringLiteral("halvorn-bridge"), "exec sleep 30");
    auto manager = makeManager();
    QSignalSpy launched(manager.get(), &DaemonManager::launched);
    ASSERT_TRUE(startAndWaitForBridge(*manager));
    const qint64 stubborn = manager->pid(Daemon::Halvornd);
    ASSERT_TRUE(processExists(stubborn));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(home.filePath(QStringLiteral("trapped"))); }, 10000));
    // Whatever the stopped child's end brings is handled by its watcher
    // before the watcher goes.
    QList<QPointer<ChildProcess>> children;
    for (ChildProcess *child : manager->findChildren<ChildProcess *>())
        children.append(child);
    LogCapture log;

    QElapsedTimer clock;
    clock.start();
    manager->stopAll();
    const qint64 elapsed = clock.elapsed();
    std::cout << "stop returned after " << elapsed << " ms\n";
    // SIGKILL never comes before the 1.5 s a daemon has to end after SIGTERM.
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 4000);
    EXPECT_FALSE(processExists(stubborn));

    // The kill must not count as a crash: once the stopped children's
    // watchers are gone, no end of theirs can be judged any more, and one
    // judged a crash would have announced its relaunch.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(children.cbegin(), children.cend(), [](const auto &child) { return child.isNull(); });
    }, 10000));
    EXPECT_FALSE(log.text().contains(QStringLiteral("attempting restart"))) << log.text().toStdString();
    EXPECT_EQ(launched.count(), 2);
    EXPECT_FALSE(manager->halvorndRunning());
    EXPECT_FALSE(QFile::exists(manager->pidPath(Daemon::Halvornd)));
}

// The real halvornd with a read waiting in an area folder whose server
// stopped answering: the kernel keeps the process (the read waits there
// even after SIGKILL) until the folder answers, and the quit does not wait
// for that. It returns while the folder still stalls; a watchdog releases
// the folder after a minute, so that a quit that waits fails the case
// rather than hanging it.
TEST_F(Supervisor, AQuitReturnsWhileHalvorndIsHeldByAStalledFolder)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("remote-server/remote.org"), "* TODO Remote one\n"));
    StallingFolder folder(home.filePath(QStringLiteral("remote-server")),
                          home.filePath(QStringLiteral("Documents/GTD/Areas/Remote")));
    if (!folder.isMounted())
        GTEST_SKIP() << "no folder whose reads wait: " << folder.why().toStdString();
    folder.stall();
    QDir().mkpath(home.filePath(QStringLiteral("res")));
    ASSERT_TRUE(QFile::link(QStringLiteral(TARSEL_RESOURCES_DIR "/halvornd"), home.filePath(QStringLiteral("res/halvornd"))));
    writeChild(QStringLiteral("halvorn-bridge"), "exec sleep 30");
    auto manager = makeManager();
    ASSERT_TRUE(startAndWaitForBridge(*manager));
    const qint64 halvornd = manager->pid(Daemon::Halvornd);
    ASSERT_TRUE(folder.waitForStalledLook(QStringLiteral("/remote.org")));

    std::atomic<bool> quitDone{false};
    std::atomic<bool> releasedByWatchdog{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!quitDone && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        if (!quitDone) {
            releasedByWatchdog = true;
            folder.release();
        }
    });
    const auto joinWatchdog = qScopeGuard([&] {
        quitDone = true;
        watchdog.join();
        folder.release();
    });
    QElapsedTimer clock;
    clock.start();
    manager->stopAll();
    const qint64 elapsed = clock.elapsed();
    quitDone = true;
    std::cout << "quit returned after " << elapsed << " ms; halvornd "
              << (processExists(halvornd) ? "still held by the kernel" : "ended") << '\n';
    EXPECT_FALSE(releasedByWatchdog) << "the quit waited for the stalled folder";
    EXPECT_FALSE(manager->halvorndRunning());
    // Released, the read returns and the process goes.
    folder.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(halvornd); }, 60000));
}

// A child stopped at once after its launch leaves no pid file behind, also
// when its pid file was still being written as it stopped: a pid file
// naming a process that is gone would make it look on its way.
TEST_F(Supervisor, AStopRightAfterTheLaunchLeavesNoPidFile)
{
    writeServingChildren();
    auto manager = makeManager();
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(manager->start(Daemon::Halvornd));
        manager->stop(Daemon::Halvornd);
        EXPECT_FALSE(QFile::exists(manager->pidPath(Daemon::Halvornd))) << round;
    }
    // The pid files are written in the order asked: once the bridge's is
    // there, no write of halvornd's is left to come.
    ASSERT_TRUE(manager->start(Daemon::Bridge));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read(manager->pidPath(Daemon::Bridge)).isEmpty(); }, 5000));
    EXPECT_FALSE(QFile::exists(manager->pidPath(Daemon::Halvornd)));
    manager->stopAll();
}

TEST_F(Supervisor, MissingExecutablesStopTheStartWithTheirError)
{
    {
        writeChild(QStringLiteral("halvorn-bridge"), "exec sleep 30");
        auto manager = makeManager();
        QSignalSpy launched(manager.get(), &DaemonManager::launched);
        manager->startAll();
        EXPECT_EQ(manager->lastError(), QStringLiteral("Failed to start halvornd daemon"));
        EXPECT_EQ(launched.count(), 0);
        EXPECT_FALSE(manager->isHealthMonitoring());
    }
    QFile::remove(home.filePath(QStringLiteral("res/halvorn-bridge")));
    writeChild(QStringLiteral("halvornd"), "exec sleep 30");
    auto manager = makeManager();
    QSignalSpy errors(manager.get(), &DaemonManager::lastErrorChanged);
    manager->startAll();
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(manager->lastError(), QStringLiteral("Failed to start halvorn-bridge daemon"));
    EXPECT_TRUE(manager->halvorndRunning());
    EXPECT_FALSE(manager->bridgeRunning());
    EXPECT_FALSE(manager->isHealthMonitoring());
    manager->stopAll();
}

TEST_F(Supervisor, HealthCheckCountsASocketFileAsAliveAndActsOnlyOnChange)
{
    writeChild(QStringLiteral("halvornd"), "if [ -e \"$HOME/ran\" ]; then exec sleep 30; fi\ntouch \"$HOME/ran\"\nexit 0");
    writeChild(QStringLiteral("halvorn-bridge"), "exec sleep 30");
    auto manager = makeManager();
    QSignalSpy launched(manager.get(), &DaemonManager::launched);
    ASSERT_TRUE(startAndWaitForBridge(*manager));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->halvorndRunning(); }, 3000));

    // Down while the flag is already false: nothing happens.
    manager->performHealthCheck();
    EXPECT_EQ(launched.count(), 2);
    EXPECT_FALSE(manager->halvorndRunning());

    // Someone else's halvornd serves the socket: alive, nothing launched.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/halvorn.sock"), ""));
    manager->performHealthCheck();
    EXPECT_TRUE(manager->halvorndRunning());
    EXPECT_EQ(launched.count(), 2);

    // The socket goes away: alive -> dead, so halvornd is launched again.
    QFile::remove(home.filePath(QStringLiteral(".cache/halvorn/halvorn.sock")));
    manager->performHealthCheck();
    EXPECT_EQ(launched.count(), 3);
    EXPECT_TRUE(manager->halvorndRunning());
    EXPECT_TRUE(processExists(manager->pid(Daemon::Halvornd)));
    manager->stopAll();
}

// A child that crashes at every start is relaunched with a delay that doubles
// each time and, after the last allowed relaunch crashed too, left stopped
// with an error naming it and its log; the health check leaves it alone. A
// new start gives it its chances again.
TEST_F(Supervisor, ACrashLoopBacksOffAndEndsWithAMessage)
{
    writeChild(QStringLiteral("halvornd"), "echo \"$(date +%s%N) start\" >> \"$HOME/starts\"\nexit 3");
    writeChild(QStringLiteral("halvorn-bridge"), "exec sleep 30");
    DaemonManager::Settings settings = DaemonManager::Settings::standard();
    settings.resourcesDir = home.filePath(QStringLiteral("res"));
    settings.launchGap = 20ms;
    settings.relaunchDelay = 100ms;
    settings.maxRelaunches = 3;
    DaemonManager manager(settings);
    QSignalSpy launched(&manager, &DaemonManager::launched);
    QSignalSpy gaveUp(&manager, &DaemonManager::gaveUp);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    QList<qint64> launchTimes;
    QObject::connect(&manager, &DaemonManager::launched, &manager, [&](Daemon d) {
        if (d == Daemon::Halvornd)
            launchTimes.append(clock.elapsed());
    });
    manager.startAll();
    ASSERT_TRUE(gaveUp.wait(15000)) << launchTimes.size();
    EXPECT_EQ(gaveUp.at(0).at(0).value<Daemon>(), Daemon::Halvornd);
    EXPECT_EQ(gaveUp.at(0).at(1).toString(), QStringLiteral("halvornd"));
    EXPECT_EQ(gaveUp.at(0).at(2).toString(), manager.logPath(Daemon::Halvornd));
    // The first start and three relaunches, 100, 200 and 400 ms apart at least.
    ASSERT_EQ(launchTimes.size(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(launchTimes[i] - launchTimes[i - 1], 100 << (i - 1)) << i;
    EXPECT_TRUE(manager.hasGivenUp(Daemon::Halvornd));
    EXPECT_FALSE(manager.halvorndRunning());
    ASSERT_TRUE(manager.lastError().has_value());
    EXPECT_TRUE(manager.lastError()->contains(QStringLiteral("halvornd")));
    EXPECT_TRUE(manager.lastError()->contains(manager.logPath(Daemon::Halvornd)));

    // Nothing relaunches it any more: not the timer, not the health check.
    // A relaunch is planned in the same turn that handles the crash, and
    // announced ("attempting restart") before its delay begins: by the time
    // gaveUp has come, a fourth one would have been announced too. Each
    // child wrote its line before it ended, so all four are there.
    EXPECT_EQ(log.text().count(QStringLiteral("halvornd crashed, attempting restart")), 3) << log.text().toStdString();
    manager.performHealthCheck();
    EXPECT_EQ(launchTimes.size(), 4);
    EXPECT_EQ(home.readFile(QStringLiteral("starts")).count('\n'), 4);

    // Its log kept every run's output, so the cause can be read there.
    EXPECT_EQ(read(manager.logPath(Daemon::Halvornd)).count("----- relaunched by Tarsel at "), 3);

    // Started again by hand (a profile switch does that), it has its tries again.
    gaveUp.clear();
    EXPECT_TRUE(manager.start(Daemon::Halvornd));
    EXPECT_FALSE(manager.hasGivenUp(Daemon::Halvornd));
    ASSERT_TRUE(gaveUp.wait(15000));
    EXPECT_EQ(launchTimes.size(), 8);
    manager.stopAll();
}

#include "platform/Dispatch.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "support/QtPrinters.h"
#include "data/GTDBackgroundService.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDDataService.h"
#include "data/HalvornClient.h"
#include "data/mail/IMAPCache.h"
#include "support/FakeDaemon.h"
#include "platform/NotificationCenter.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QString stoppedLine = QStringLiteral("[GTDBackgroundService] Stopped background refresh service");

class GTDBackgroundServiceTest : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};

    void SetUp() override
    {
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        daemon.setDefaultReply(R"({"success":true,"data":[]})" "\n");
    }
    void TearDown() override { backgroundPool().waitForDone(3000); }

    QStringList commands()
    {
        QStringList out;
        for (const QJsonObject &request : daemon.requestObjects())
            out.append(request.value("module").toString() + "/" + request.value("cmd").toString());
        return out;
    }

    // Processes events until `done` holds or a second passed.
    template <typename Done>
    bool waitUntil(Done done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
};

TEST_F(GTDBackgroundServiceTest, ConstantsAndAServiceThatNeverRan)
{
    GTDBackgroundService service;
    EXPECT_EQ(service.gtdRefreshInterval(), 30.0);
    EXPECT_EQ(service.imapRefreshInterval(), 300.0);
    EXPECT_EQ(service.calendarRefreshInterval(), 60.0);
    LogCapture logs;
    service.stop();
    EXPECT_EQ(logs.lines(), QStringList{stoppedLine});
    EXPECT_FALSE(service.status().isRunning);
    EXPECT_FALSE(service.hasRefreshTasks());
    EXPECT_TRUE(daemon.requests().isEmpty());
}

TEST_F(GTDBackgroundServiceTest, PeriodicRefreshesRunUntilStopped)
{
    GTDBackgroundService service({0.05, 0.05, 60.0});
    service.start();
    service.start();   // already running: nothing more
    EXPECT_TRUE(service.status().isRunning);
    EXPECT_TRUE(service.hasRefreshTasks());
    EXPECT_FALSE(service.status().lastGTDRefresh);

    ASSERT_TRUE(waitUntil([&] {
        const QStringList sent = commands();
        return sent.contains("gtd/tasks") && sent.contains("mail/imap_accounts");
    })) << commands().join(' ').toStdString();
    EXPECT_TRUE(service.status().lastGTDRefresh);
    EXPECT_FALSE(service.status().lastCalendarRefresh);

    LogCapture logs;
    service.stop();
    EXPECT_TRUE(logs.lines().contains(stoppedLine));
    EXPECT_FALSE(service.status().isRunning);
    EXPECT_FALSE(service.hasRefreshTasks());
    // The reloads already under way have their replies (one may follow another).
    ASSERT_TRUE(daemon.barrier());
    daemon.clearRequests();
    // A refresh still to come would start from one of the service's timers.
    for (const QTimer *timer : service.findChildren<QTimer *>())
        EXPECT_FALSE(timer->isActive());
    ASSERT_TRUE(daemon.barrier());
    EXPECT_TRUE(daemon.requests().isEmpty()) << commands().join(' ').toStdString();
}

TEST_F(GTDBackgroundServiceTest, ShutdownHandsTheStopOverWithoutWaiting)
{
    GTDBackgroundService service;
    service.start();
    LogCapture logs;
    std::thread other([&] { service.shutdown(); });
    other.join();
    service.shutdown();   // from the service's own thread too
    EXPECT_TRUE(service.status().isRunning);   // nothing ran yet
    ASSERT_TRUE(waitUntil([&] { return !service.status().isRunning; }));
    EXPECT_FALSE(service.hasRefreshTasks());
    waitUntil([&] { return logs.lines().count(stoppedLine) == 2; });
    EXPECT_EQ(logs.lines().count(stoppedLine), 2);
}

TEST_F(GTDBackgroundServiceTest, StartAndStopFromAnotherThreadRunOnTheServicesThread)
{
    GTDBackgroundService service;
    std::atomic<bool> startedThere{false};
    std::atomic<bool> done{false};
    std::thread other([&] {
        service.start();
        startedThere = service.status().isRunning;
        service.stop();
        done = true;
    });
    // The other thread waits for this one to run its calls.
    const bool finished = waitUntil([&] { return done.load(); });
    other.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(startedThere);
    EXPECT_FALSE(service.status().isRunning);
    EXPECT_FALSE(service.hasRefreshTasks());
}

TEST_F(GTDBackgroundServiceTest, RefreshNowReloadsTheDataServiceAndTheImapCache)
{
    GTDBackgroundService service;
    service.refreshNow();
    EXPECT_TRUE(service.status().lastGTDRefresh);
    ASSERT_TRUE(waitUntil([&] {
        const QStringList sent = commands();
        return sent.contains("gtd/tasks") && sent.contains("gtd/metrics") && sent.contains("mail/imap_accounts");
    })) << commands().join(' ').toStdString();
}

// The shared services are made on first use, which may be on a worker
// thread; their timers still run on the main thread. (Each test runs in a
// process of its own, so this is the first use of both.)
TEST_F(GTDBackgroundServiceTest, SharedServicesFirstUsedOnAWorkerKeepTheirTimersOnTheMainThread)
{
    std::thread([] {
        GTDBackgroundService::shared();
        GTDDataService::shared();
    }).join();
    EXPECT_EQ(GTDBackgroundService::shared().thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(GTDDataService::shared().thread(), QCoreApplication::instance()->thread());
    // The data service's debounce timer fires: a change reloads it.
    QSignalSpy loading(&GTDDataService::shared(), &GTDDataService::isLoadingChanged);
    NotificationCenter::instance().post(gtdDataDidChange);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loading.count() >= 2; }, 10000));   // started and finished
}

} // namespace

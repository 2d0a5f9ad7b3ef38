/*
 * Runs a GTDDataService against a FakeDaemon listening on the client's socket path, and checks
 * when it loads and what it publishes. A gtdDataDidChange notification starts a debounce whose end
 * starts a reload, while refresh() asks for one directly. The canned replies from SetUp feed each
 * reload, and lastRefreshChanged raises refreshCount, which waitIdleAfter polls. Loading is
 * asynchronous, so the tests first wait for a state and then call daemon.barrier() before they
 * count requests.
 */
#include "data/GTDChangeInfo.h"
#include "data/GTDDataService.h"
#include "data/HalvornClient.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class GTDDataServiceTest : public ::testing::Test
{
protected:
    // Declaration order matters: members are built from top to bottom, so the temporary home
    // exists when socketPath() is called and the daemon listens before the service is made.
    // Destruction runs the other way, service first.
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    std::unique_ptr<GTDDataService> service = std::make_unique<GTDDataService>();

    void SetUp() override
    {
        ASSERT_TRUE(daemon.isListening());
        // The three tasks differ so that each view has something to leave out: t1 is the open,
        // focused inbox task, t2 is finished, and t3 waits with a deadline long past.
        daemon.setReply(QStringLiteral("gtd"), QStringLiteral("tasks"), QByteArray(R"({"success":true,"data":[
            {"task_id":"t1","state":"NEXT","project_id":"p1","area_id":"h","focus":"t","file":"/g/Inbox.org"},
            {"task_id":"t2","state":"DONE","project_id":"p1","area_id":"h"},
            {"task_id":"t3","state":"WAITING","deadline":"2000-01-01T00:00:00Z"}]})"));
        daemon.setReply(QStringLiteral("gtd"), QStringLiteral("projects"), QByteArray(R"({"success":true,"data":[
            {"task_id":"p1","title":"P","area_id":"h","next_action":"Call"},
            {"task_id":"p2","title":"Q","area_id":"h"}]})"));
        daemon.setReply(QStringLiteral("gtd"), QStringLiteral("areas"), QByteArray(R"({"success":true,"data":[
            {"id":"c","sort_order":3},{"id":"a","sort_order":1},{"id":"b1","sort_order":2},{"id":"b2","sort_order":2}]})"));
        daemon.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"),
                        QByteArray(R"({"success":true,"data":{"inbox":4,"next":1,"due_soon":2}})"));
    }

    // A reload asks for "tasks" once, so the count for that command is the number of reloads
    // started.
    int requestsFor(const char *cmd) const
    {
        int n = 0;
        for (const QJsonObject &request : daemon.requestObjects()) {
            if (request.value(QStringLiteral("cmd")).toString() == QLatin1String(cmd))
                ++n;
        }
        return n;
    }

    void announce() { NotificationCenter::instance().post(gtdDataDidChange); }

    // Counts refreshes since the fixture was built, not since this call: a test that expects a
    // second reload passes 2. Being idle alone is not enough, because the service is also idle
    // before its debounce ends.
    bool waitIdleAfter(int refreshes, int timeoutMs = 3000)
    {
        return QTest::qWaitFor([&] { return !service->isLoading() && refreshCount >= refreshes; }, timeoutMs);
    }

    // Nothing more will be loaded unless something is announced: no reload
    // under way and no debounce pending (the step a reload comes after).
    bool settled() const
    {
        for (const QTimer *timer : service->findChildren<QTimer *>()) {
            if (timer->isActive())
                return false;
        }
        return !service->isLoading();
    }

    int refreshCount = 0;
    QMetaObject::Connection counter =
        QObject::connect(service.get(), &GTDDataService::lastRefreshChanged, [this] { ++refreshCount; });
};

TEST_F(GTDDataServiceTest, StartsEmptyAndNeverLoadsOnItsOwn)
{
    EXPECT_TRUE(service->tasks().isEmpty());
    EXPECT_TRUE(service->projects().isEmpty());
    EXPECT_EQ(service->metrics(), GTDMetricsSummary{});
    EXPECT_FALSE(service->isLoading());
    EXPECT_FALSE(service->lastRefresh());
    EXPECT_TRUE(settled());
    ASSERT_TRUE(daemon.barrier());
    EXPECT_TRUE(daemon.requests().isEmpty());
}

TEST_F(GTDDataServiceTest, ABurstOfChangesCausesOneReloadAfterTheLast)
{
    // A longer quiet period than the 100 ms of the application, so a test
    // machine under load does not split the burst.
    service->setDebounceInterval(400);
    QElapsedTimer sinceLast;
    // The announcements come about 20 ms apart, far inside the 400 ms quiet period, so each one
    // must restart the wait.
    for (int i = 0; i < 5; ++i) {
        announce();
        sinceLast.start();
        QTest::qWait(20);
    }
    // As the connection's context object, probe ends it with the test body; the lambda refers to
    // locals, while the service lives on in the fixture.
    QObject probe;
    qint64 startedAfter = -1;
    QObject::connect(service.get(), &GTDDataService::isLoadingChanged, &probe, [&] {
        // Keeps only the first start of loading. If a reload had begun during the burst, before
        // this connection, the value would stay -1 and the check below would fail.
        if (service->isLoading() && startedAfter < 0)
            startedAfter = sinceLast.elapsed();
    });
    ASSERT_TRUE(waitIdleAfter(1));
    EXPECT_TRUE(settled());
    ASSERT_TRUE(daemon.barrier());
    EXPECT_EQ(refreshCount, 1);
    EXPECT_EQ(requestsFor("tasks"), 1);
    // Leaves 10 ms of slack under the 400 ms interval for timer rounding.
    EXPECT_GE(startedAfter, 390);

    ASSERT_EQ(service->tasks().size(), 3);
    EXPECT_EQ(service->projects().size(), 2);
    EXPECT_EQ(service->metrics().inbox, 4);
    EXPECT_EQ(service->metrics().dueSoon, 2);
    EXPECT_TRUE(service->lastRefresh());
    QStringList order;
    for (const GTDAreaModel &area : service->areas())
        order << area.id;
    // Sorted by sort_order; b1 and b2 share the value 2 and come out in the reply's order.
    EXPECT_EQ(order, (QStringList{"a", "b1", "b2", "c"}));

    // The views over the published data.
    EXPECT_EQ(service->nextActions().size(), 1);
    // t3 is both the waiting and the overdue task. Further down, p1 has one open task, t1, and two
    // when finished ones are included; p2 is the stuck project because it has no next_action.
    EXPECT_EQ(service->waitingTasks().size(), 1);
    EXPECT_EQ(service->overdueTasks().size(), 1);
    EXPECT_EQ(service->focusTasks().size(), 1);
    EXPECT_EQ(service->inboxTasks().size(), 1);
    EXPECT_EQ(service->tasksForProject(QStringLiteral("p1")).size(), 1);
    EXPECT_EQ(service->tasksForProject(QStringLiteral("p1"), true).size(), 2);
    EXPECT_EQ(service->stuckProjects().size(), 1);
    EXPECT_EQ(service->projectsForArea(QStringLiteral("h")).size(), 2);
    EXPECT_TRUE(service->task(QStringLiteral("t2")));
    EXPECT_FALSE(service->area(QStringLiteral("zz")));
}

TEST_F(GTDDataServiceTest, AChangeDuringAReloadSchedulesOneMore)
{
    // Held before the announcement, so the reload cannot finish before the second change arrives.
    daemon.holdReplies(true);
    announce();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->isLoading(); }, 20000));
    ASSERT_TRUE(daemon.waitForRequests(1));
    announce(); // arrives while the reload's requests are under way
    // Its debounce ends (the service's one timer fires and asks for a
    // refresh) before halvornd answers the reload.
    const auto *debounce = service->findChild<QTimer *>();
    ASSERT_NE(debounce, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !debounce->isActive(); }, 20000));
    EXPECT_TRUE(service->isLoading());
    daemon.holdReplies(false);
    // Waits for the second refresh, since the service may be idle for a moment between the two
    // reloads.
    ASSERT_TRUE(waitIdleAfter(2, 5000));
    EXPECT_TRUE(settled());
    ASSERT_TRUE(daemon.barrier());
    EXPECT_EQ(refreshCount, 2);
    EXPECT_EQ(requestsFor("tasks"), 2);
}

// A load halvornd does not answer is not a load: the lists and the time of
// the last load stay, the failure is told, and the next refresh tries again.
TEST_F(GTDDataServiceTest, FailedReadsKeepTheLastDataAndAreTriedAgain)
{
    // Metrics as an array instead of an object do not fail the load: the lists are published and
    // the metrics keep their default values.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("metrics"), QByteArray(R"({"success":true,"data":[1]})"));
    service->refresh();
    ASSERT_TRUE(waitIdleAfter(1));
    EXPECT_EQ(service->tasks().size(), 3);
    EXPECT_EQ(service->metrics(), GTDMetricsSummary{});
    EXPECT_FALSE(service->lastLoadFailed());
    const auto loadedAt = service->lastRefresh();
    ASSERT_TRUE(loadedAt);

    // halvornd gone: the reload completes and changes nothing shown.
    daemon.setDefaultReply("");
    // Each list fails in its own way: text that is not JSON, success false, and an object where an
    // array is expected. No new refresh is counted for such a load, so the wait below watches
    // lastLoadFailed.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("tasks"), QByteArray("not json"));
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("projects"), QByteArray(R"({"success":false})"));
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("areas"), QByteArray(R"({"success":true,"data":{}})"));
    service->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isLoading() && service->lastLoadFailed(); }, 10000));
    EXPECT_EQ(service->tasks().size(), 3);
    EXPECT_EQ(service->lastRefresh(), loadedAt);
}

TEST_F(GTDDataServiceTest, ChangesPostedFromAnotherThreadAreDebouncedOnTheMainThread)
{
    std::unique_ptr<QThread> poster(QThread::create([this] { announce(); }));
    poster->start();
    // Blocks the main thread until the post is made; the reload can only follow once waitIdleAfter
    // runs the event loop again.
    poster->wait();
    ASSERT_TRUE(waitIdleAfter(1));
    EXPECT_EQ(requestsFor("tasks"), 1);
}

} // namespace

namespace {

TEST_F(GTDDataServiceTest, ServiceGoneBeforeItsReloadEndsIsLeftAlone)
{
    daemon.holdReplies(true);
    service->refresh();
    // Makes sure the reload is really under way before the service is destroyed.
    ASSERT_TRUE(daemon.waitForRequests(1));
    service.reset();
    daemon.holdReplies(false);
    EXPECT_TRUE(daemon.waitForRequests(4, std::chrono::seconds(3)));
    // Every pool idle and the main thread's queued calls run: the publish
    // step has found no service and dropped the data.
    ASSERT_TRUE(daemon.barrier());
    EXPECT_EQ(refreshCount, 0);
}

} // namespace

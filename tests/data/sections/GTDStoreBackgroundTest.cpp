/*
 * Measures how long GTDStore holds up the main thread while the daemons it talks to are silent,
 * and counts how often it asks for the GTD root. The first test runs each store call through
 * MainThreadWatch while SilentSocket objects occupy both socket paths. The second lets a real
 * halvornd build an index, stops it, and then listens on the same socket path with a
 * ScriptedDaemon that records the requests. That order matters, because the index must exist
 * before the store opens it and the socket path must be free for the scripted one.
 */
#include "../ScriptedDaemon.h"
#include "../TimeZoneScope.h"
#include "SilentSocket.h"
#include "StoreWait.h"
#include "data/ClientTimeLimitScope.h"
#include "data/sections/GTDStore.h"
#include "data/sections/HalvornDB.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

namespace {

QByteArray metricsWithInbox(int inbox)
{
    return QStringLiteral(R"({"total":%1,"next":0,"todo":%1,"waiting":0,"someday":0,"projects":0,)"
                          R"("overdue":0,"recurring":0,"inbox":%1,"reminders":0,"updated_at":1})")
        .arg(inbox)
        .toUtf8();
}

// The longest time the main thread went without running its events while
// `work` ran and until `done` held.
class MainThreadWatch
{
public:
    // The timer can only fire when the event loop runs, so the time between two ticks is the time
    // the loop stood still, give or take the 10 ms interval. restart() returns the milliseconds
    // since the last tick and starts the next stretch in one step. The lambda holds `this`, and
    // the connection ends with m_timer, which is a member.
    MainThreadWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
    }
    // The return value says nothing about whether `done` was reached within `ms`, so callers check
    // finished() before they trust the gap. Each call starts from zero, and one watch can serve
    // several measurements in turn.
    qint64 longestGapMs(const std::function<void()> &work, const std::function<bool()> &done, int ms)
    {
        m_longest = 0;
        // Started before the timer, because the first tick calls restart(), which needs a running
        // clock.
        m_clock.start();
        m_timer.start();
        QElapsedTimer call;
        call.start();
        work();
        // The call is timed on its own as well: if `done` already holds when `work` returns, the
        // wait may end before a single tick has fired, and a slow call would go unnoticed.
        m_longest = std::max(m_longest, call.elapsed());
        m_finished = StoreWait::until(done, ms);
        m_timer.stop();
        return m_longest;
    }
    bool finished() const { return m_finished; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    bool m_finished = false;
};

// Fixes the time zone and gives each test a home of its own. Defaults are reset on both sides of a
// test, so settings neither come in from an earlier test nor leak into a later one. `zone` is
// declared before `home` and is therefore restored last.
class GTDStoreBackgroundTest : public ::testing::Test
{
protected:
    TimeZoneScope zone{"Europe/Copenhagen"};
    TempHome home;

    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override
    {
        Defaults::resetForTesting();
    }

    QString indexPath() const { return home.cacheDir() + QStringLiteral("/halvorn.db"); }
    QString socketPath() const { return home.cacheDir() + QStringLiteral("/halvorn.sock"); }

    // Counts only config/get among the recorded requests. Anything else the store asks for, which
    // the scripted daemon answers with a failure, leaves the count alone.
    static int configGets(const ScriptedDaemon &daemon)
    {
        int count = 0;
        for (const QJsonObject &request : daemon.requests()) {
            if (request.value(QStringLiteral("module")) == QLatin1String("config")
                && request.value(QStringLiteral("cmd")) == QLatin1String("get"))
                ++count;
        }
        return count;
    }
};

// halvornd and halvorn-bridge both accept and never answer: creating the
// store, refreshing it and a quick capture return at once, the main thread
// keeps running its events, the store keeps what it had until a load
// delivers, and the capture lands in the last known folder once halvornd's
// time limit has run out.
TEST_F(GTDStoreBackgroundTest, HungDaemonsNeverHoldUpTheMainThread)
{
    // Two seconds is chosen against the 1000 ms bounds below: a main thread that waited out even
    // one time limit would show a gap of about 2000 ms and fail.
    const ClientTimeLimitScope halvornLimit(ClientTimeLimitScope::Client::Halvorn, std::chrono::seconds(2));
    const ClientTimeLimitScope bridgeLimit(ClientTimeLimitScope::Client::Bridge, std::chrono::seconds(2));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/gtd.json"), metricsWithInbox(1)));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call Ann\n"));
    SilentSocket halvornd(socketPath());
    SilentSocket bridge(home.cacheDir() + QStringLiteral("/halvorn-bridge.sock"));
    ASSERT_TRUE(halvornd.isListening());
    ASSERT_TRUE(bridge.isListening());

    // Nothing has created an index at this path, so the store has to work from the metrics file
    // and the org files written above.
    HalvornDB missing(indexPath());
    std::unique_ptr<GTDStore> store;
    MainThreadWatch watch;
    // The store is built inside `work` so that its constructor is part of the measured time.
    const qint64 startGap = watch.longestGapMs([&] { store = std::make_unique<GTDStore>(&missing); },
                                               [&] { return store && !store->isRefreshing(); }, 60000);
    ASSERT_TRUE(watch.finished());
    EXPECT_LT(startGap, 1000);
    EXPECT_EQ(store->metrics().inbox, 1);
    ASSERT_EQ(store->inboxTasks().size(), 1);
    EXPECT_EQ(store->gtdDirectory(), home.filePath(QStringLiteral("Documents/GTD")));
    EXPECT_FALSE(store->isGtdDirectoryKnown());

    // A refresh leaves the last data in place until the new data arrive.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/gtd.json"), metricsWithInbox(2)));
    // Records the inbox count at each metricsChanged. A store that emptied itself before loading
    // would leave an extra 0 here, so a list of exactly {2} shows a single step from 1 to 2.
    QList<qint64> seen;
    QObject::connect(store.get(), &GTDStore::metricsChanged, [&] { seen << store->metrics().inbox; });
    const qint64 refreshGap = watch.longestGapMs([&] { store->refresh(); },
                                                 [&] { return !store->isRefreshing(); }, 60000);
    ASSERT_TRUE(watch.finished());
    EXPECT_LT(refreshGap, 1000);
    EXPECT_EQ(seen, QList<qint64>{2});
    EXPECT_EQ(store->inboxTasks().size(), 1);

    // Stays empty until the callback runs. The wait below asks for the result and for the end of
    // refreshing, since the inbox list is compared afterwards.
    std::optional<GTDWriteResult> outcome;
    const qint64 writeGap = watch.longestGapMs(
        [&] { store->addToInbox(QStringLiteral("Buy milk"), [&](const GTDWriteResult &r) { outcome = r; }); },
        [&] { return outcome && !store->isRefreshing(); }, 60000);
    ASSERT_TRUE(watch.finished());
    EXPECT_LT(writeGap, 1000);
    EXPECT_TRUE(outcome->success());
    EXPECT_EQ(home.readFile(QStringLiteral("Documents/GTD/Inbox.org")), "* TODO Call Ann\n\n* TODO Buy milk\n");
    EXPECT_EQ(store->inboxTasks().size(), 2);
}

// On the index path a refresh never asks halvornd for the GTD root: it is
// looked up once when the store starts and again after a profile switch.
TEST_F(GTDStoreBackgroundTest, RootIsLookedUpOnceAndAgainAfterAProfileSwitch)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call Ann\n"));
    {
        // A real halvornd writes the index. The block ends with it stopped, so the scripted daemon
        // can take over its socket path.
        auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        EXPECT_TRUE(daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}})
                        .value(QStringLiteral("success"))
                        .toBool());
        ASSERT_EQ(daemon->stop(), 0);
    }
    ASSERT_TRUE(QFile::exists(indexPath()));
    QString root = home.filePath(QStringLiteral("Documents/GTD"));
    // `root` is captured by reference, so assigning to it later changes what the next config
    // request is told.
    ScriptedDaemon halvornd(socketPath(), [&](const QJsonObject &request) {
        if (request.value(QStringLiteral("module")) == QLatin1String("config"))
            return ScriptedDaemon::success(QJsonObject{{QStringLiteral("gtd_root"), root}});
        return ScriptedDaemon::failure(QStringLiteral("not here"));
    });
    ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();

    HalvornDB db(indexPath());
    GTDStore store(&db);
    ASSERT_TRUE(StoreWait::settled(store));
    ASSERT_TRUE(StoreWait::until([&] { return store.isGtdDirectoryKnown(); }, 30000));
    EXPECT_EQ(store.inboxTasks().size(), 1);
    EXPECT_FALSE(store.inboxTasks().first().taskId.isEmpty());   // from the index
    // Three refreshes after the initial load: had each asked for the root, the count would be 4
    // and not 1.
    for (int i = 0; i < 3; ++i) {
        store.refresh();
        ASSERT_TRUE(StoreWait::settled(store));
    }
    EXPECT_EQ(configGets(halvornd), 1);

    // Changed before the notification is posted, so the new lookup already gets the new answer.
    // The path must differ from the old one, or the wait below would be over at once.
    root = home.filePath(QStringLiteral("Work/GTD"));
    NotificationCenter::instance().post(GTDStore::profileSwitchedNotification);
    ASSERT_TRUE(StoreWait::until([&] { return store.gtdDirectory() == root; }, 30000));
    EXPECT_EQ(configGets(halvornd), 2);
}

} // namespace

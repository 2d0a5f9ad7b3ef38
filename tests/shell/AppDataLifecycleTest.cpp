#include "ShellTestSupport.h"

#include "data/CachedHalvornClient.h"
#include "data/PersistentCache.h"
#include "data/sections/GTDStore.h"
#include "shell/AppCoordinator.h"
#include "shell/AppDelegate.h"
#include "shell/DaemonManager.h"
#include "base/Logger.h"
#include "shell/TarselWindow.h"
#include "support/DaemonUnderTest.h"
#include "support/FakeDaemon.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <SQLiteCpp/SQLiteCpp.h>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QStringList logMessages()
{
    Logger::flush();
    QStringList messages;
    for (const Logger::LogEntry &entry : Logger::entries())
        messages.append(entry.message);
    return messages;
}

// Fails naming the first line of `expected` that is missing or out of order.
void expectInOrder(const QStringList &log, const QStringList &expected)
{
    qsizetype at = -1;
    for (const QString &line : expected) {
        const qsizetype found = log.indexOf(line, at + 1);
        EXPECT_GT(found, at) << line.toStdString() << " missing or out of order in:\n"
                             << log.join(QLatin1Char('\n')).toStdString();
        at = std::max(at, found);
    }
}

// A delegate over a supervisor of stand-in daemons, onboarding done.
class AppData : public ::testing::Test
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
        delegate = std::make_unique<AppDelegate>(*coordinator, daemons.get());
    }
    void TearDown() override
    {
        delegate->applicationWillTerminate();
        delegate.reset();
    }

    TempHome home;
    std::unique_ptr<DaemonManager> daemons;
    std::unique_ptr<AppCoordinator> coordinator = std::make_unique<AppCoordinator>(
        AppCoordinator::Onboarding{[] { return true; }, [] { return QStringLiteral("complete"); }});
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

// The store is created and monitoring after the coordinator is wired and
// before the observers; half a second later come the hotkeys and the IMAP
// cache fill. Store updates reset the main window's title.
TEST_F(AppData, StartupBringsUpTheStoreInOrderThenFillsTheIMAPCache)
{
    bool hotkeys = false;
    delegate->setHooks({[&] { hotkeys = true; }, {}, {}});
    delegate->setDeferredDelay(20);
    Logger::clear();
    delegate->finishStartup();

    GTDStore *store = delegate->gtdStore();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(store->fileMonitor(), nullptr);
    ASSERT_NE(store->refreshTimer(), nullptr);
    EXPECT_TRUE(store->refreshTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([] {
        return logMessages().contains(QStringLiteral("IMAP cache populated with 0 folders"));
    }, 5000));
    EXPECT_TRUE(hotkeys);
    expectInOrder(logMessages(), {
        QStringLiteral("[TARSEL-STARTUP] Coordinator setup complete"),
        QStringLiteral("[TARSEL-STARTUP] Initializing GTD store..."),
        QStringLiteral("[TARSEL-STARTUP] GTD store initialized"),
        QStringLiteral("[TARSEL-STARTUP] Registering notification observers..."),
        QStringLiteral("[TARSEL-STARTUP] Launching coordinator..."),
        QStringLiteral("[TARSEL-STARTUP] Opening main window"),
        QStringLiteral("[TARSEL-STARTUP] performAsyncStartup() COMPLETE"),
        QStringLiteral("Global hotkeys registered (deferred)"),
        QStringLiteral("Pre-populating IMAP cache"),
        QStringLiteral("IMAP cache populated with 0 folders"),
    });

    // The title is set on the main thread's next turn, not inside refresh().
    ASSERT_NE(delegate->mainWindow(), nullptr);
    delegate->mainWindow()->setWindowTitle(QStringLiteral("changed"));
    store->refresh();
    EXPECT_EQ(delegate->mainWindow()->windowTitle(), QStringLiteral("changed"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->mainWindow()->windowTitle() == QLatin1String("Tarsel"); }, 2000));

    // Without a main window an update changes nothing.
    delegate->mainWindow()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->mainWindow() == nullptr; }, 2000));
    store->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->mainWindow(), nullptr);
}

// The first fill of the IMAP cache waits on halvornd on a worker: while
// halvornd takes seconds to answer, the main thread keeps turning.
TEST_F(AppData, TheIMAPCacheFillDoesNotHoldTheMainThread)
{
    FakeDaemon halvornd(home.cacheDir() + QStringLiteral("/halvorn.sock"));
    ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
    halvornd.setReply(QStringLiteral("mail"), QStringLiteral("imap_accounts"),
                      QByteArray(R"({"success":true,"data":[]})") + '\n');
    halvornd.setReplyDelay(std::chrono::milliseconds(3000));
    delegate->setDeferredDelay(20);
    Logger::clear();
    delegate->finishStartup();

    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticker.start(20);
    ASSERT_TRUE(QTest::qWaitFor([] {
        return logMessages().contains(QStringLiteral("IMAP cache populated with 0 folders"));
    }, 20000));
    bool asked = false;
    for (const QJsonObject &request : halvornd.requestObjects())
        asked = asked || request.value(QStringLiteral("cmd")).toString() == QLatin1String("imap_accounts");
    EXPECT_TRUE(asked);
    EXPECT_LT(longestGap, 1500);
}

// The Inbox window (the reopen with no visible window) and the capture
// window are built over the delegate's one store.
TEST_F(AppData, InboxAndCaptureWindowsReceiveTheStore)
{
    delegate->finishStartup();
    GTDStore *store = delegate->gtdStore();
    ASSERT_NE(store, nullptr);
    delegate->closeAllWindows();
    QCoreApplication::processEvents();
    ASSERT_FALSE(delegate->hasVisibleWindows());

    delegate->applicationShouldHandleReopen();
    ASSERT_NE(delegate->mainWindow(), nullptr);
    EXPECT_EQ(delegate->mainWindow()->windowTitle(), QStringLiteral("Inbox - Tarsel"));
    EXPECT_EQ(delegate->mainWindow()->rootView()->property("store").value<QObject *>(), store);

    delegate->openCaptureWindow();
    ASSERT_NE(delegate->captureWindow(), nullptr);
    EXPECT_EQ(delegate->captureWindow()->rootView()->property("store").value<QObject *>(), store);
}

// The snapshot database is opened once per process, in the cache folder of
// the first home that uses it; this test reads it in its own home, so it has
// the shared database opened again there.
class AppDataQuit : public AppData
{
protected:
    void SetUp() override
    {
        AppData::SetUp();
        PersistentCache::reopenSharedForTesting();
    }
    void TearDown() override
    {
        AppData::TearDown();
        PersistentCache::reopenSharedForTesting();
    }
};

// With replies of our real halvornd in the read cache, quitting leaves them
// in cache.sqlite, and no supervised child runs afterwards.
TEST_F(AppDataQuit, QuitWritesTheCachedRepliesToTheSnapshotDatabase)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call Anna\n"));
    std::unique_ptr<DaemonUnderTest> halvornd = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    delegate->finishStartup();
    const std::optional<QJsonArray> tasks = CachedHalvornClient::tasks();
    ASSERT_TRUE(tasks.has_value());
    ASSERT_TRUE(CachedHalvornClient::config().has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemons->pid(DaemonManager::Daemon::Bridge) > 0; }, 5000));
    const qint64 bridge = daemons->pid(DaemonManager::Daemon::Bridge);
    ASSERT_GT(bridge, 0);

    delegate->applicationWillTerminate();
    EXPECT_NE(::kill(pid_t(bridge), 0), 0);

    const QString path = home.filePath(QStringLiteral(".cache/Tarsel/cache.sqlite"));
    ASSERT_TRUE(QFile::exists(path));
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT key, data FROM cache_entries ORDER BY key");
    QStringList keys;
    QByteArray tasksRow;
    while (query.executeStep()) {
        keys.append(QString::fromStdString(query.getColumn(0).getString()));
        if (keys.last() == QLatin1String("gtd:tasks"))
            tasksRow = QByteArray::fromStdString(query.getColumn(1).getString());
    }
    EXPECT_TRUE(keys.contains(QStringLiteral("gtd:tasks"))) << keys.join(u' ').toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("gtd:config"))) << keys.join(u' ').toStdString();
    EXPECT_TRUE(tasksRow.contains("Call Anna")) << tasksRow.constData();
}

/*
 * Runs IMAPCache against a scripted daemon on halvornd's socket path and checks what a refresh
 * stores, when it is announced and how refreshes keep out of each other's way. A refresh asks for
 * the accounts and then for the mailboxes of each, while the script numbers its mailbox replies so
 * that a test can tell which one was stored. Announcements are posted to the main thread, so a
 * test has to call settle() before it counts them. The held flag stops a request halfway, which
 * lets the last two tests act in the middle of a refresh.
 */
#include "platform/Dispatch.h"
#include "support/QtPrinters.h"
#include "ScriptedDaemon.h"
#include "data/HalvornClient.h"
#include "data/mail/IMAPCache.h"
#include "platform/NotificationCenter.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Server and user make up the key the cache files mailboxes under, such as mx.one:anna.
QJsonObject account(const char *server, const char *user)
{
    return QJsonObject{{"server", server}, {"port", 993}, {"username", user}, {"use_ssl", true}, {"name", ""}};
}

QJsonObject box(const char *name, int unread)
{
    return QJsonObject{{"name", name}, {"unread_count", unread}, {"total_count", unread * 10}};
}

// The members read by the daemon's script are declared before the daemon, so they are built first
// and destroyed after it. The flags and the counter are atomic because the script runs on another
// thread than the test that changes them.
class IMAPCacheTest : public ::testing::Test
{
protected:
    TempHome home;
    // Two accounts; the mailboxes answer by server, and fail for "down".
    QJsonArray accounts{account("mx.one", "anna"), account("mx.two", "bo")};
    // Doubles as the unread count of INBOX: the first mailbox request is answered with 1, the
    // second with 2.
    std::atomic<int> mailboxCalls{0};
    std::atomic<bool> accountsFail{false};
    // While held, a request waits (within a bound) before it is answered.
    std::atomic<bool> held{false};
    ScriptedDaemon daemon{HalvornClient::socketPath(), [this](const QJsonObject &request) {
                              // The bound keeps a test that fails with held still set from
                              // blocking the daemon forever.
                              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                              while (held && std::chrono::steady_clock::now() < until)
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              const QString cmd = request.value("cmd").toString();
                              const QString server = request.value("params").toObject().value("server").toString();
                              if (cmd == "imap_accounts")
                                  return accountsFail ? ScriptedDaemon::failure("halvornd is busy")
                                                      : ScriptedDaemon::success(accounts);
                              // Counted before the check for "down", so a failing request uses up
                              // a number as well.
                              ++mailboxCalls;
                              if (server == "down")
                                  return ScriptedDaemon::failure("Login failed");
                              return ScriptedDaemon::success(QJsonObject{
                                  {"mailboxes", QJsonArray{box("INBOX", mailboxCalls), box("Later", 0)}}});
                          }};
    IMAPCache cache;
    QObject owner;
    int announced = 0;

    void SetUp() override
    {
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        settle();   // announcements still queued from before this test
        // Each announcement must arrive on the main thread and carry neither an object nor user
        // info; observers have to ask the cache for the rest.
        NotificationCenter::instance().observe(imapCacheRefreshed, &owner, [this](const Notification &n) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            EXPECT_EQ(n.object, nullptr);
            EXPECT_TRUE(n.userInfo.isEmpty());
            ++announced;
        });
    }

    // Makes several passes so that an event posted while another is handled gets its turn too.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Joins the folder id and the unread count, so one string shows both the folder and the reply
    // it came from, as in mx.two:bo:INBOX/2.
    QStringList folderIds()
    {
        QStringList ids;
        for (const IMAPLinkedFolder &folder : cache.getAllLinkedFolders())
            ids.append(folder.id() + QLatin1Char('/') + QString::number(folder.mailbox.unreadCount));
        return ids;
    }
};

TEST_F(IMAPCacheTest, RefreshFillsTheCacheAndAnnouncesItOnce)
{
    EXPECT_TRUE(cache.getAllLinkedFolders().isEmpty());
    EXPECT_FALSE(cache.lastRefresh());
    cache.performRefresh();
    EXPECT_EQ(folderIds(), (QStringList{"mx.one:anna:INBOX/1", "mx.one:anna:Later/0", "mx.two:bo:INBOX/2",
                                        "mx.two:bo:Later/0"}));
    EXPECT_TRUE(cache.lastRefresh());
    EXPECT_EQ(announced, 0);   // posted to the main thread, not inline
    settle();
    EXPECT_EQ(announced, 1);
    // One request for the accounts and one for the mailboxes of each of the two.
    EXPECT_EQ(daemon.requests().size(), 3);
}

// Both accounts are asked for their mailboxes and answered with 1 and 2. They share one key, so
// the second reply replaces the first, and both accounts then list INBOX/2.
TEST_F(IMAPCacheTest, AccountsWithTheSameKeyShareTheLaterMailboxes)
{
    accounts = QJsonArray{account("mx.one", "anna"), account("mx.one", "anna")};
    cache.performRefresh();
    EXPECT_EQ(cache.accounts().size(), 2);
    EXPECT_EQ(cache.mailboxesByAccount().size(), 1);
    EXPECT_EQ(folderIds(), (QStringList{"mx.one:anna:INBOX/2", "mx.one:anna:Later/0", "mx.one:anna:INBOX/2",
                                        "mx.one:anna:Later/0"}));
}

TEST_F(IMAPCacheTest, AccountWhoseMailboxesFailIsListedWithNoMailboxes)
{
    accounts = QJsonArray{account("down", "cy"), account("mx.one", "anna")};
    cache.performRefresh();
    EXPECT_EQ(cache.accounts().size(), 2);
    // The key is kept with an empty list, so a failed account can be told from one that was never
    // asked.
    EXPECT_TRUE(cache.mailboxesByAccount().contains("down:cy"));
    EXPECT_TRUE(cache.mailboxesByAccount().value("down:cy").isEmpty());
    // The count is 2 because the failed request for "down" took number 1.
    EXPECT_EQ(folderIds(), (QStringList{"mx.one:anna:INBOX/2", "mx.one:anna:Later/0"}));

    // mx.one goes down after a good read: its folders are gone with it.
    accounts = QJsonArray{account("mx.one", "anna")};
    // Takes the place of the fixture's script, so the account is still listed while its mailboxes
    // now fail.
    daemon.setScript([](const QJsonObject &request) {
        if (request.value("cmd").toString() == "imap_accounts")
            return ScriptedDaemon::success(QJsonArray{account("mx.one", "anna")});
        return ScriptedDaemon::failure("Login failed");
    });
    cache.performRefresh();
    EXPECT_EQ(cache.accounts().size(), 1);
    EXPECT_TRUE(folderIds().isEmpty());
}

// A refresh stores what it fetched and announces it, whether the fetch
// failed, halvornd is gone or mail is turned off: the cache empties, and the
// readers, finding it empty, refresh again.
TEST_F(IMAPCacheTest, ARefreshThatFetchedNothingEmptiesTheCacheAndAnnouncesIt)
{
    cache.performRefresh();
    settle();
    ASSERT_FALSE(folderIds().isEmpty());
    ASSERT_EQ(announced, 1);

    accountsFail = true;
    cache.performRefresh();
    settle();
    EXPECT_TRUE(folderIds().isEmpty());
    EXPECT_TRUE(cache.accounts().isEmpty());
    EXPECT_TRUE(cache.lastRefresh());
    EXPECT_EQ(announced, 2);
    EXPECT_FALSE(cache.isRefreshing());

    // Filled again, then halvornd gone altogether: empty again.
    accountsFail = false;
    cache.performRefresh();
    settle();
    ASSERT_FALSE(folderIds().isEmpty());
    daemon.setScript([](const QJsonObject &) { return QJsonObject{}; });
    cache.performRefresh();
    settle();
    EXPECT_TRUE(folderIds().isEmpty());
    // The refill was the third announcement and this emptying the fourth.
    EXPECT_EQ(announced, 4);

    // A successful empty answer (mail turned off) is the same.
    daemon.setScript([](const QJsonObject &) { return ScriptedDaemon::success(QJsonArray{}); });
    cache.performRefresh();
    settle();
    EXPECT_TRUE(folderIds().isEmpty());
    EXPECT_EQ(announced, 5);
}

TEST_F(IMAPCacheTest, OnlyOneRefreshFetchesAtATime)
{
    held = true;
    // Runs on a thread of its own because performRefresh blocks until its replies arrive, and the
    // script is holding them.
    std::thread first([this] { cache.performRefresh(); });
    // Waits for both the flag and the first request, so the second call below is sure to fall in
    // the middle of the first refresh.
    QElapsedTimer waited;
    waited.start();
    // Refreshing, its first request held by halvornd.
    while (!(cache.isRefreshing() && daemon.requests().size() == 1) && waited.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(cache.isRefreshing());
    ASSERT_EQ(daemon.requests().size(), 1);

    cache.performRefresh();   // returns at once, reading what is there
    EXPECT_TRUE(cache.isRefreshing());   // the first still waits for its replies
    // Still one request: the second call asked the daemon nothing.
    EXPECT_EQ(daemon.requests().size(), 1);
    held = false;
    first.join();
    EXPECT_EQ(daemon.requests().size(), 3);
    settle();
    // The call that was turned away announces nothing, so only the first refresh counts.
    EXPECT_EQ(announced, 1);
}

TEST_F(IMAPCacheTest, CancelledBackgroundRefreshStoresNothing)
{
    // Cancelled while halvornd holds its first request.
    held = true;
    cache.refreshInBackground();
    EXPECT_TRUE(cache.hasRefreshTask());
    cache.refreshInBackground();   // one task at a time
    QElapsedTimer asked;
    asked.start();
    // The cancel must come after the request has arrived; sooner, it might only stop a task that
    // had not yet begun.
    while (daemon.requests().isEmpty() && asked.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(daemon.requests().size(), 1);
    cache.cancelRefreshTask();
    EXPECT_FALSE(cache.hasRefreshTask());
    held = false;
    // The cancelled task has to finish before the cache is looked at. An empty cache while it
    // still ran would prove nothing.
    ASSERT_TRUE(backgroundPool().waitForDone(20000));
    settle();
    EXPECT_TRUE(cache.accounts().isEmpty());
    EXPECT_EQ(announced, 0);

    // A cancel ends only the task it was called on: a refresh started afterwards must fill the
    // cache as usual.
    cache.refreshInBackground();
    QElapsedTimer waited;
    waited.start();
    while (cache.hasRefreshTask() && waited.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(cache.accounts().size(), 2);
}

} // namespace

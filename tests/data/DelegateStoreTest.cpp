/*
 * Checks how a store of delegates keeps its cache in step with halvornd. The fixture's tests run
 * against a fake daemon that records request lines and gives prepared replies; the last test
 * starts a real halvornd. A typical test fills the cache with load(), changes it through the
 * store, and looks at the cache before and after the queued requests have gone out. sent() waits
 * for those requests and returns them in order, and settle() then delivers what the store posted
 * to the main thread. Checks of what happens "at once" therefore have to stand before these two
 * calls.
 */
#include "JsonText.h"
#include "LogCapture.h"
#include "support/QtPrinters.h"
#include "data/DelegateStore.h"
#include "data/DeletionCleanupService.h"
#include "data/HalvornClient.h"
#include "support/DaemonUnderTest.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Here "data" is an object, not an array of rows, so a list request answered with this reply
// brings no delegates.
const QByteArray savedReply = R"({"success":true,"data":{"id":"x"},"error":null})" "\n";

// Compact JSON holds no line breaks of its own, so the one added here is the only one and ends the
// reply.
QByteArray listReply(const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"data", rows}}).toJson(QJsonDocument::Compact) + '\n';
}

// Builds a complete row with one project, one mailbox and notes already set. A test that changes a
// copy can thus tell members it cleared from members it left alone.
QJsonObject row(const char *id, const char *name, const char *area)
{
    return QJsonObject{{"id", id}, {"name", name}, {"area_id", area}, {"project_ids", QJsonArray{"p1"}},
                       {"email_folder_ids", QJsonArray{}}, {"imap_folder_ids", QJsonArray{"mx:me:INBOX"}},
                       {"notes", "n"}};
}

// Keeps order and duplicates, so comparing the result checks the sorting as well as the content.
QStringList names(const QList<Delegate> &delegates)
{
    QStringList out;
    for (const Delegate &d : delegates)
        out.append(d.name);
    return out;
}

// Members are built in this order and destroyed in reverse: the socket path is asked for once the
// temporary home exists, and the store goes away before the daemon it talks to.
class DelegateStoreTest : public ::testing::Test
{
protected:
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    DelegateStore store;

    void SetUp() override
    {
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        daemon.setDefaultReply(savedReply);
    }

    // Fills the cache through the store's own list request. Restoring savedReply keeps these rows
    // from being served again to a later list, and clearing the requests last makes requests[0]
    // the first one the test itself causes.
    void load(const QJsonArray &rows)
    {
        daemon.setReply("config", "delegates", listReply(rows));
        store.loadFromDaemon();
        daemon.setReply("config", "delegates", savedReply);
        daemon.clearRequests();
    }

    // The store sends its changes from a queue, so reading the daemon's record without waiting
    // could miss some. The record is not cleared here.
    QList<QJsonObject> sent()
    {
        store.waitForQueue();
        QList<QJsonObject> out;
        for (const QByteArray &line : daemon.requests())
            out.append(jsonObject(line));
        return out;
    }

    static QJsonObject save() { return QJsonObject{{"module", "config"}, {"cmd", "save"}}; }
    // JSON objects are compared whole, so an expected request also proves that no further member
    // was sent.
    static QJsonObject delegates(const QJsonObject &params)
    {
        return QJsonObject{{"module", "config"}, {"cmd", "delegates"}, {"params", params}};
    }

    // Several rounds, because handling one event may post another. It doesn't wait for the queue,
    // so waitForQueue() or sent() has to come first.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// Five rows go in and two come out: a missing, empty or non-text name drops the row. A missing id
// is made from the name, "Front Desk Team" giving "Front-Desk-Team", while an id that is present
// but empty stays empty. Members of the wrong type, such as the text for project_ids or the number
// for area_id, count as not set.
TEST_F(DelegateStoreTest, ListRowsAreReadWithTheirFallbacks)
{
    load(QJsonArray{
        QJsonObject{{"name", "Front Desk Team"}, {"project_ids", "p1"}, {"area_id", 4}},
        QJsonObject{{"id", ""}, {"name", "Empty Id"}, {"area_id", "work"}, {"notes", "hi"}},
        QJsonObject{{"id", "x"}},
        QJsonObject{{"id", "y"}, {"name", ""}},
        QJsonObject{{"id", "z"}, {"name", 7}},
    });
    ASSERT_EQ(names(store.getAllDelegates()), (QStringList{"Empty Id", "Front Desk Team"}));
    const auto desk = store.getDelegate("Front-Desk-Team");
    ASSERT_TRUE(desk);
    EXPECT_TRUE(desk->projectIds.isEmpty());
    EXPECT_FALSE(desk->areaId);
    EXPECT_FALSE(desk->notes);
    const auto empty = store.getDelegate("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->areaId, "work");
    EXPECT_EQ(empty->notes, "hi");
    EXPECT_EQ(store.delegateForArea("work")->name, "Empty Id");
    EXPECT_EQ(Delegate::fromJson(empty->toJson())->notes, "hi");
}

TEST_F(DelegateStoreTest, FailedListKeepsTheCacheAndAnEmptyListEmptiesIt)
{
    load(QJsonArray{row("a", "Anna", "work")});
    daemon.setReply("config", "delegates", QByteArray(R"({"success":false,"error":"down"})" "\n"));
    store.loadFromDaemon();
    EXPECT_EQ(names(store.getAllDelegates()), QStringList{"Anna"});
    // This reply reports success, yet its only element is no object. Were it merely skipped like a
    // nameless row, the list would be empty and Anna would go; the whole reply is refused instead.
    daemon.setReply("config", "delegates", listReply(QJsonArray{"not an object"}));
    store.loadFromDaemon();
    EXPECT_EQ(names(store.getAllDelegates()), QStringList{"Anna"});
    load(QJsonArray{});
    EXPECT_TRUE(store.getAllDelegates().isEmpty());
}

// The comparison is by character code, so capitals come before small letters and "alpha team" ends
// up last. The two "Ops" rows need a stable sort to stay in the order o1, o2.
TEST_F(DelegateStoreTest, SortsPlainlyByNameAndKeepsCacheOrderForEqualNames)
{
    load(QJsonArray{row("a", "alpha team", ""), row("o1", "Ops", ""), row("z", "Zeta Team", ""), row("o2", "Ops", "")});
    const QList<Delegate> sorted = store.getAllDelegates();
    EXPECT_EQ(names(sorted), (QStringList{"Ops", "Ops", "Zeta Team", "alpha team"}));
    EXPECT_EQ(sorted[0].id, "o1");
    EXPECT_EQ(sorted[1].id, "o2");
}

// Each add causes three requests: add, save, list. For Bo the empty id, the empty lists and the
// unset optionals are left out; Cy's notes are empty but set, so they are sent as "".
TEST_F(DelegateStoreTest, AddSendsOnlyTheSetMembersThenSavesAndReloads)
{
    store.addDelegate(Delegate{"", "Bo", std::nullopt, {}, {}, {}, std::nullopt});
    store.addDelegate(Delegate{"cy", "Cy", "home", {"p1"}, {}, {"mx:me:INBOX"}, ""});
    const QList<QJsonObject> requests = sent();
    const QJsonObject list = delegates({{"action", "list"}});
    ASSERT_EQ(requests.size(), 6);
    EXPECT_EQ(requests[0], delegates({{"action", "add"}, {"name", "Bo"}}));
    EXPECT_EQ(requests[1], save());
    EXPECT_EQ(requests[2], list);
    EXPECT_EQ(requests[3], delegates({{"action", "add"}, {"name", "Cy"}, {"id", "cy"}, {"area_id", "home"},
                                      {"project_ids", QJsonArray{"p1"}}, {"imap_folder_ids", QJsonArray{"mx:me:INBOX"}},
                                      {"notes", ""}}));
    EXPECT_EQ(requests[4], save());
    EXPECT_EQ(requests[5], list);
    EXPECT_FALSE(daemon.requests()[1].contains("params"));   // save carries no params at all
}

TEST_F(DelegateStoreTest, UpdatePatchesTheCacheAtOnceAndSendsTheChangedMembers)
{
    load(QJsonArray{row("a", "Anna", "work")});
    Delegate changed = *store.getDelegate("a");
    changed.name = "Anna B";
    // An optional that is reset goes out as "" and a cleared list as [], since a member left out
    // of the request means "unchanged".
    changed.areaId.reset();
    changed.notes.reset();
    changed.imapFolderIds.clear();
    QList<int> completions;
    store.updateDelegate(changed, [&] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        completions.append(1);
    });
    EXPECT_EQ(store.getDelegate("a")->name, "Anna B");
    // An id the cache doesn't know is still sent to halvornd, but the update doesn't add it to the
    // cache.
    store.updateDelegate(Delegate{"ghost", "Ghost", std::nullopt, {}, {}, {}, std::nullopt},
                         [&] { completions.append(2); });
    EXPECT_FALSE(store.getDelegate("ghost"));

    // Once halvornd took it, the same update again sends nothing and
    // succeeds.
    store.waitForQueue();
    Delegate same = *store.getDelegate("a");
    store.updateDelegate(same, [&] { completions.append(3); });

    const QList<QJsonObject> requests = sent();
    // Two updates with a save each. The third call found no difference and added nothing, though
    // its completion still runs; unlike an add, an update isn't followed by a list.
    ASSERT_EQ(requests.size(), 4);
    // The project list was left alone: not sent, so a link added meanwhile
    // elsewhere stays.
    EXPECT_EQ(requests[0], delegates({{"action", "update"}, {"id", "a"}, {"name", "Anna B"}, {"area_id", ""},
                                      {"imap_folder_ids", QJsonArray{}}, {"notes", ""}}));
    EXPECT_EQ(requests[1], save());
    // Without a cached copy every member goes.
    EXPECT_EQ(requests[2], delegates({{"action", "update"}, {"id", "ghost"}, {"name", "Ghost"}, {"area_id", ""},
                                      {"project_ids", QJsonArray{}}, {"email_folder_ids", QJsonArray{}},
                                      {"imap_folder_ids", QJsonArray{}}, {"notes", ""}}));
    EXPECT_EQ(requests[3], save());
    EXPECT_TRUE(completions.isEmpty());   // they arrive on the main thread
    settle();
    EXPECT_EQ(completions, (QList<int>{1, 2, 3}));
}

// The first load never holds up its caller: halvornd holds its answer here
// until the call has returned; the waiting screens hear when it is over.
TEST_F(DelegateStoreTest, FirstLoadRunsInTheBackgroundAndTellsWhenItIsOver)
{
    daemon.setReply("config", "delegates", listReply(QJsonArray{row("a", "Anna", "work")}));
    // Held before the load starts; otherwise the answer could arrive before the checks for a store
    // that is not yet loaded.
    daemon.holdReplies(true);
    QObject screen;
    QList<int> told;
    store.loadInBackground();
    EXPECT_FALSE(store.hasLoaded());
    EXPECT_TRUE(store.getAllDelegates().isEmpty());
    store.whenLoaded(&screen, [&] { told.append(1); });
    daemon.holdReplies(false);
    // Runs the event loop and returns as soon as the callback has run; the 30 seconds are only the
    // upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 30000));
    EXPECT_TRUE(store.hasLoaded());
    EXPECT_EQ(names(store.getAllDelegates()), QStringList{"Anna"});
    // Asked afterwards: told at once, through the event loop.
    store.whenLoaded(&screen, [&] { told.append(2); });
    EXPECT_EQ(told, QList<int>{1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, 5000));
}

// The cache may hold the same id twice. Both "a" rows go at once, with a single remove request.
TEST_F(DelegateStoreTest, DeleteRemovesEveryCachedCopy)
{
    load(QJsonArray{row("a", "Anna", "work"), row("b", "Bo", "work"), row("a", "Anna again", "home")});
    store.deleteDelegate("a");
    EXPECT_EQ(names(store.getAllDelegates()), QStringList{"Bo"});
    EXPECT_EQ(sent(), (QList<QJsonObject>{delegates({{"action", "remove"}, {"id", "a"}}), save()}));
}

// Unlike updateDelegate(), this doesn't patch the cache at once: "work" stays until the request is
// through and the main thread has processed its events. It sends one rename_area and no save.
TEST_F(DelegateStoreTest, AreaIdChangeReachesTheCacheAfterTheRequest)
{
    load(QJsonArray{row("a", "Anna", "work"), row("b", "Bo", "home")});
    store.updateAreaId("work", "job");
    EXPECT_EQ(store.getDelegate("a")->areaId, "work");
    EXPECT_EQ(sent(), (QList<QJsonObject>{delegates({{"action", "rename_area"}, {"old_id", "work"}, {"new_id", "job"}})}));
    settle();
    EXPECT_EQ(store.getDelegate("a")->areaId, "job");
    EXPECT_EQ(store.getDelegate("b")->areaId, "home");
}

TEST_F(DelegateStoreTest, UnreadCountSumsTheLinkedMailboxes)
{
    daemon.setReply("mail", "imap_accounts",
                    QByteArray(R"({"success":true,"data":[{"server":"mx","port":993,"username":"me","use_ssl":true}]})" "\n"));
    daemon.setReply("mail", "imap_mailboxes",
                    QByteArray(R"({"success":true,"data":{"mailboxes":[{"name":"INBOX","unread_count":4,"total_count":9},)"
                               R"({"name":"A:B","unread_count":2,"total_count":2}]}})" "\n"));
    // A mailbox id reads server:username:mailbox, and only the first two colons separate, so
    // "mx:me:A:B" means the mailbox "A:B". INBOX gives 4 and A:B gives 2, making 6; the id without
    // a mailbox, the unknown server and the e-mail folder "17" add nothing.
    const Delegate d{"d", "D", std::nullopt, {}, {"17"}, {"mx:me:INBOX", "mx:me:A:B", "mx:me", "other:me:INBOX"},
                     std::nullopt};
    EXPECT_EQ(store.getUnreadCount(d), 6);
    EXPECT_EQ(store.getUnreadCount(Delegate{"e", "E", std::nullopt, {}, {}, {}, std::nullopt}), 0);
}

TEST_F(DelegateStoreTest, AreaRenameCleanupUpdatesTheAreasDelegatesInNameOrder)
{
    // Zoe is loaded before Anna, so the request order below shows that the clean-up goes by name
    // and not by cache order.
    load(QJsonArray{row("z", "Zoe", "work"), row("c", "Cy", "home"), row("a", "Anna", "work")});
    LogCapture logs;
    EXPECT_EQ(DeletionCleanupService::cleanupAreaRename("work", "job", store), "Area rename cleanup complete");
    EXPECT_EQ(store.getDelegate("a")->areaId, "job");   // patched at once
    EXPECT_EQ(store.getDelegate("c")->areaId, "home");

    const QList<QJsonObject> requests = sent();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0], delegates({{"action", "update"}, {"id", "a"}, {"area_id", "job"}}));
    EXPECT_EQ(requests[1], save());
    EXPECT_EQ(requests[2].value("params").toObject().value("id").toString(), "z");
    EXPECT_EQ(requests[2].value("params").toObject().value("area_id").toString(), "job");
    EXPECT_EQ(requests[3], save());
    EXPECT_EQ(logs.lines(), (QStringList{"[Cleanup] \U0001F504 Area rename cleanup started: work \u2192 job",
                                         "[Cleanup] \u2705 Area rename cleanup complete: work \u2192 job"}));
}

// The clean-up sends the area alone, also while a change of another member
// is still on its way to halvornd: a copy that halvornd may refuse, or that
// another writer changes meanwhile, is never written again by the clean-up.
TEST_F(DelegateStoreTest, AreaRenameCleanupSendsOnlyTheAreaBesideAPendingChange)
{
    load(QJsonArray{row("a", "Anna", "work")});
    daemon.holdReplies(true);
    Delegate edited = *store.getDelegate("a");
    edited.notes = "edited";
    store.updateDelegate(edited);
    // Makes sure the notes update has reached the daemon and is still unanswered when the clean-up
    // starts.
    ASSERT_TRUE(daemon.waitForRequests(1));
    DeletionCleanupService::cleanupAreaRename("work", "job", store);
    EXPECT_EQ(store.getDelegate("a")->areaId, "job");
    EXPECT_EQ(store.getDelegate("a")->notes, "edited");
    // Has to come before sent(), which waits for a queue that can't finish while replies are held.
    daemon.holdReplies(false);
    const QList<QJsonObject> requests = sent();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0], delegates({{"action", "update"}, {"id", "a"}, {"notes", "edited"}}));
    EXPECT_EQ(requests[2], delegates({{"action", "update"}, {"id", "a"}, {"area_id", "job"}}));
    EXPECT_EQ(requests[3], save());
}

// With no delegate in the area not even a save goes out, and the returned message is the same as
// after a real rename.
TEST_F(DelegateStoreTest, AreaRenameCleanupOfAnUnknownAreaSendsNothing)
{
    load(QJsonArray{row("a", "Anna", "work")});
    EXPECT_EQ(DeletionCleanupService::cleanupAreaRename("nowhere", "job", store), "Area rename cleanup complete");
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(store.getDelegate("a")->areaId, "work");
}

// End to end: the shared store and our real halvornd's configuration.
TEST(DelegateStoreEndToEnd, AreaRenameCleanupMovesTheDelegatesInHalvornd)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", ""));
    auto halvornd = DaemonUnderTest::halvornd(home, {"--no-watch"});
    ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();

    // The clean-up below is called without a store and works on the shared one, so the delegates
    // have to be added there.
    DelegateStore &store = DelegateStore::shared();
    store.addDelegate(Delegate{"anna", "Anna", "work", {"p1"}, {}, {"mx:anna:INBOX"}, "first"});
    store.addDelegate(Delegate{"bo", "Bo", "work", {}, {}, {}, std::nullopt});
    store.addDelegate(Delegate{"cy", "Cy", "home", {}, {}, {}, std::nullopt});
    store.waitForQueue();
    ASSERT_EQ(store.getAllDelegates().size(), 3);

    // Another writer (the settings window, another program) changes Anna
    // after the store's last read.
    const QJsonObject other = halvornd->query({{"module", "config"}, {"cmd", "delegates"},
                                               {"params", QJsonObject{{"action", "update"}, {"id", "anna"},
                                                                      {"notes", "set elsewhere"},
                                                                      {"project_ids", QJsonArray{"p1", "p2"}}}}});
    ASSERT_TRUE(other.value("success").toBool());

    // The shared store still holds Anna with the notes "first" and the project p1 alone. Sending
    // that whole copy would undo the other writer's change; sending the area alone keeps it.
    DeletionCleanupService::cleanupAreaRename("work", "job");
    store.waitForQueue();

    // A new store starts with an empty cache, so what it returns comes from halvornd and not from
    // patches made in the shared store.
    DelegateStore fresh;
    fresh.loadFromDaemon();
    EXPECT_EQ(names(fresh.delegatesInArea("job")), (QStringList{"Anna", "Bo"}));
    EXPECT_EQ(names(fresh.delegatesInArea("home")), QStringList{"Cy"});
    EXPECT_TRUE(fresh.delegatesInArea("work").isEmpty());
    const auto anna = fresh.getDelegate("anna");
    ASSERT_TRUE(anna);
    EXPECT_EQ(anna->projectIds, (QStringList{"p1", "p2"}));
    EXPECT_EQ(anna->imapFolderIds, QStringList{"mx:anna:INBOX"});
    EXPECT_EQ(anna->notes, "set elsewhere");
}

} // namespace

// The real halvornd beside an area folder on a network mount whose server
// stopped answering: a FUSE folder whose opens and reads wait until the
// test releases them. Requests on the local files beside it answer, the
// stalled file keeps what was last read of it, a change to its entries is
// an error naming it, and SIGTERM removes the socket while a read still
// waits. Each answer time is printed; the bound on each wait only catches
// a hang (the faults held every request for as long as the stall lasted).
#include "GtdFixture.h"

#include "support/StallingFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kStalledAnswerBound = 60s;

const char *const stalledRemoteOrg = "#+TITLE: Remote\n"
                              "* TODO Remote one\n:PROPERTIES:\n:ID: r-one\n:END:\n"
                              "* TODO Remote two\n:PROPERTIES:\n:ID: r-two\n:END:\n"
                              "* NEXT Remote three\n:PROPERTIES:\n:ID: r-three\n:END:\n";

QStringList stalledTitles(const QJsonObject &reply)
{
    QStringList out;
    for (const QJsonValue &t : reply.value(QStringLiteral("data")).toArray())
        out << t.toObject().value(QStringLiteral("title")).toString();
    return out;
}

class StalledFolderTest : public GtdFixture
{
protected:
    void SetUp() override
    {
        GtdFixture::SetUp();
        const QString backing = home->filePath(QStringLiteral("remote-server"));
        home->writeFile(QStringLiteral("remote-server/remote.org"), stalledRemoteOrg);
        folder = std::make_unique<StallingFolder>(backing, gtd(QStringLiteral("Areas/Remote")));
        if (!folder->isMounted())
            GTEST_SKIP() << "no folder whose reads wait: " << folder->why().toStdString();
    }

    void TearDown() override
    {
        // The daemon's waiting reads come back first, then it stops, then
        // the folder goes, before the home that holds it.
        if (folder)
            folder->release();
        GtdFixture::TearDown();
        folder.reset();
    }

    // The request's reply, timed (the test fails when none came).
    QJsonObject timed(const QString &cmd, const QJsonObject &params = {}, const QString &module = QStringLiteral("gtd"))
    {
        QJsonObject request{{QStringLiteral("module"), module}, {QStringLiteral("cmd"), cmd}};
        if (!params.isEmpty())
            request.insert(QStringLiteral("params"), params);
        QElapsedTimer took;
        took.start();
        const QJsonObject r = daemon->query(request, kStalledAnswerBound);
        EXPECT_TRUE(r.contains(QStringLiteral("success")))
            << cmd.toStdString() << ": no answer within " << took.elapsed() << " ms";
        std::cout << module.toStdString() << '/' << cmd.toStdString() << " answered in " << took.elapsed() << " ms: "
                  << QJsonDocument(r).toJson(QJsonDocument::Compact).left(160).toStdString() << '\n';
        return r;
    }

    // Waits until `tasks` lists `title`.
    bool waitForTask(const QString &title)
    {
        const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
        while (std::chrono::steady_clock::now() < until) {
            if (stalledTitles(daemon->query({{"module", "gtd"}, {"cmd", "tasks"}}, kStalledAnswerBound)).contains(title))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The requests on local files that must answer beside the stall.
    void expectLocalRequestsAnswer(const QString &newTitle)
    {
        EXPECT_TRUE(timed(QStringLiteral("metrics")).value(QStringLiteral("success")).toBool());
        EXPECT_TRUE(stalledTitles(timed(QStringLiteral("tasks"))).contains(QStringLiteral("Fix door")));
        EXPECT_TRUE(timed(QStringLiteral("create"), {{"title", newTitle}}).value(QStringLiteral("success")).toBool());
        EXPECT_TRUE(timed(QStringLiteral("update"), {{"task_id", "t-door"}, {"title", newTitle + " door"}})
                        .value(QStringLiteral("success")).toBool());
        EXPECT_TRUE(read(QStringLiteral("Inbox.org")).contains(newTitle.toUtf8()));
        EXPECT_TRUE(read(QStringLiteral("Areas/Personal/house.org")).contains((newTitle + " door").toUtf8()));
    }

    std::unique_ptr<StallingFolder> folder;
};

} // namespace

// Stalled from the start: the first scan gives the file up and the daemon
// serves the local files; once the folder answers again its entries come.
TEST_F(StalledFolderTest, AFolderStalledAtStartHoldsNoRequestAndIsReadOnceItAnswers)
{
    folder->stall();
    start({});
    ASSERT_TRUE(folder->waitForStalledLook(QStringLiteral("/remote.org")));
    expectLocalRequestsAnswer(QStringLiteral("Local while stalled"));
    EXPECT_FALSE(stalledTitles(timed(QStringLiteral("tasks"))).contains(QStringLiteral("Remote one")));
    EXPECT_TRUE(daemon->log().contains("remote.org: not answering"));

    folder->release();
    EXPECT_TRUE(waitForTask(QStringLiteral("Remote three")));
}

// Stalled before halvornd ever read it: an update of an entry it holds, or
// of any id the files read lack, is an error naming the unread file, not
// "not found"; once every file is read, an unknown id is "not found" again.
TEST_F(StalledFolderTest, AnUnknownIdWhileAFileIsUnreadIsAnErrorNamingIt)
{
    folder->stall();
    start({});
    ASSERT_TRUE(folder->waitForStalledLook(QStringLiteral("/remote.org")));
    for (const char *id : {"r-two", "no-such-id"}) {
        const QJsonObject refused = timed(QStringLiteral("update"), {{"task_id", id}, {"title", "Changed"}});
        EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error")) << id;
        EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("remote.org"))) << id;
    }

    folder->release();
    ASSERT_TRUE(waitForTask(QStringLiteral("Remote three")));
    EXPECT_EQ(timed(QStringLiteral("update"), {{"task_id", "no-such-id"}, {"title", "Changed"}}).value(QStringLiteral("code")).toString(),
              QStringLiteral("not_found"));
    EXPECT_FALSE(home->readFile(QStringLiteral("remote-server/remote.org")).contains("Changed\n"));
}

// Stalled after it was read: the file keeps the entries last read, a change
// to one of them is an error that names the file, and the local files are
// served. Once it answers again, what changed in it meanwhile is read.
TEST_F(StalledFolderTest, AFolderStalledAfterReadKeepsItsEntriesAndRefusesChangesToThem)
{
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Remote three")));
    folder->stall();
    // A change on the server: the next sweep wants to read the file again.
    home->writeFile(QStringLiteral("remote-server/remote.org"), QByteArray(stalledRemoteOrg) + "* TODO Remote four\n");
    const QJsonObject refused = timed(QStringLiteral("update"), {{"task_id", "r-two"}, {"title", "Changed"}});
    ASSERT_TRUE(folder->waitForStalledLook(QStringLiteral("/remote.org")));
    EXPECT_FALSE(refused.value(QStringLiteral("success")).toBool());
    EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
    EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("remote.org")));
    const QStringList during = stalledTitles(timed(QStringLiteral("tasks")));
    for (const char *title : {"Remote one", "Remote two", "Remote three", "Buy milk"})
        EXPECT_TRUE(during.contains(QLatin1String(title))) << title;
    expectLocalRequestsAnswer(QStringLiteral("Local after stall"));
    EXPECT_TRUE(daemon->log().contains("remote.org: not answering"));

    folder->release();
    EXPECT_TRUE(waitForTask(QStringLiteral("Remote four")));
}

// The folder itself stops answering after it was read: its attributes
// (stat) and its listing wait, as a network mount's do once its server is
// gone. The sweep before a request gives the folder up within the bound:
// the request answers, the folder's entries are kept, the local files are
// served, and once given up the folder is not looked at again while the
// looks already waiting in it wait, however many later sweeps walk the
// tree (a new local folder is found beside it).
TEST_F(StalledFolderTest, AFolderWhoseStatWaitsIsGivenUpOnceAndKeepsItsEntries)
{
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Remote three")));
    folder->stallFolder(QStringLiteral("/"));
    // A sweep runs before a request at most once a second: requests until
    // one has looked at the folder. Each answers.
    const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
    while (folder->stalledLooks(QStringLiteral("/")) == 0 && std::chrono::steady_clock::now() < until) {
        if (!timed(QStringLiteral("tasks")).contains(QStringLiteral("success")))
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_GT(folder->stalledLooks(QStringLiteral("/")), 0);
    const QStringList during = stalledTitles(timed(QStringLiteral("tasks")));
    for (const char *title : {"Remote one", "Remote two", "Remote three", "Buy milk"})
        EXPECT_TRUE(during.contains(QLatin1String(title))) << title;
    expectLocalRequestsAnswer(QStringLiteral("Local beside a stalled folder"));
    // Given up on and named in the log (by a sweep before a request or one
    // of the daemon's own).
    while (!daemon->log().contains("Areas/Remote/ has not answered") && std::chrono::steady_clock::now() < until) {
        if (!timed(QStringLiteral("tasks")).contains(QStringLiteral("success")))
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(daemon->log().contains("Areas/Remote/ has not answered")) << daemon->log().right(2000).constData();
    // Looks that began before the folder was given up on may wait beside
    // the first; none begins after.
    const int waiting = folder->stalledLooks(QStringLiteral("/"));

    // A new folder makes the next sweep walk the tree again.
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Fresh/fresh.org"), "* TODO Fresh beside the stall\n");
    EXPECT_TRUE(waitForTask(QStringLiteral("Fresh beside the stall")));
    EXPECT_TRUE(stalledTitles(timed(QStringLiteral("tasks"))).contains(QStringLiteral("Remote two")));
    EXPECT_EQ(folder->stalledLooks(QStringLiteral("/")), waiting);

    folder->release();
    home->writeFile(QStringLiteral("remote-server/remote.org"), QByteArray(stalledRemoteOrg) + "* TODO Remote four\n");
    EXPECT_TRUE(waitForTask(QStringLiteral("Remote four")));
}

// A second root on a network folder that stops answering after it was
// read: its archive and its References.org are files every archive or
// reference listing reads. The first look gives the folder up within the
// bound, each listing answers an error naming the file, and the requests
// on the local root answer; once the folder answers, both list again.
TEST_F(StalledFolderTest, AStalledArchiveOrReferencesFileIsAnErrorNamingItBesideLocalRequests)
{
    home->writeFile(QStringLiteral("net-server/Inbox.org"), "* TODO Net inbox\n:PROPERTIES:\n:ID: n-inbox\n:END:\n");
    home->writeFile(QStringLiteral("net-server/Archive.org"),
                    "* DONE Net archived\n:PROPERTIES:\n:ID: n-done\n:ARCHIVE_TIME: 2029-01-01 Mon 10:00\n:END:\n");
    home->writeFile(QStringLiteral("net-server/References.org"),
                    "* Net manual\n:PROPERTIES:\n:ID: n-manual\n:REF_TYPE: url\n:REF_URI: https://example.org/\n"
                    ":REF_STATUS: filed\n:END:\n");
    StallingFolder net(home->filePath(QStringLiteral("net-server")), home->filePath(QStringLiteral("Net/GTD")));
    ASSERT_TRUE(net.isMounted()) << net.why().toStdString();
    const auto releaseNet = qScopeGuard([&] { net.release(); });
    home->writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                    "version: 1\nworkspaces:\n    -   id: \"net\"\n        name: \"Net\"\n        gtd_root: \"~/Net/GTD\"\n"
                    "active_workspaces:\n    - \"default\"\n    - \"net\"\n");
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Net inbox")));
    const auto listed = [this](const QString &cmd) {
        return QString::fromUtf8(QJsonDocument(timed(cmd)).toJson(QJsonDocument::Compact));
    };
    ASSERT_TRUE(listed(QStringLiteral("list_archive")).contains(QStringLiteral("Net archived")));
    ASSERT_TRUE(listed(QStringLiteral("references")).contains(QStringLiteral("Net manual")));

    net.stall();
    for (const char *cmd : {"list_archive", "references"}) {
        const QJsonObject refused = timed(QLatin1String(cmd));
        EXPECT_FALSE(refused.value(QStringLiteral("success")).toBool()) << cmd;
        EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error")) << cmd;
        EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(
            QLatin1String(cmd) == QLatin1String("references") ? QStringLiteral("References.org") : QStringLiteral("Archive.org")))
            << cmd;
    }
    expectLocalRequestsAnswer(QStringLiteral("Local beside a stalled root"));
    EXPECT_TRUE(daemon->log().contains("has not answered")) << daemon->log().right(2000).constData();

    net.release();
    const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
    while (!listed(QStringLiteral("list_archive")).contains(QStringLiteral("Net archived"))
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(listed(QStringLiteral("list_archive")).contains(QStringLiteral("Net archived")));
    EXPECT_TRUE(listed(QStringLiteral("references")).contains(QStringLiteral("Net manual")));
}

// A local file whose keywords come from a setup file in the stalled folder
// (#+SETUPFILE), changed while the folder stalls: it is not parsed without
// those keywords (which would misread its entries) but kept as last read, a
// change to its entries is an error naming the setup file, and the other
// local files are served. Once the folder answers, the change is read.
TEST_F(StalledFolderTest, ALocalFileWhoseSetupFileStallsIsKeptAsLastRead)
{
    home->writeFile(QStringLiteral("remote-server/keywords.setup"), "#+TODO: TODO NEXT CHASE | DONE\n");
    const QByteArray chores = "#+SETUPFILE: ../Remote/keywords.setup\n"
                              "* CHASE Landlord about the boiler\n:PROPERTIES:\n:ID: c-boiler\n:END:\n";
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/chores.org"), chores);
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Landlord about the boiler")));

    folder->stall();
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/chores.org"),
                    chores + "* CHASE Plumber about the leak\n:PROPERTIES:\n:ID: c-leak\n:END:\n");
    const QJsonObject refused = timed(QStringLiteral("update"), {{"task_id", "c-boiler"}, {"title", "Changed"}});
    ASSERT_TRUE(folder->waitForStalledLook(QStringLiteral("/keywords.setup")));
    EXPECT_FALSE(refused.value(QStringLiteral("success")).toBool());
    EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
    EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("keywords.setup")))
        << refused.value(QStringLiteral("error")).toString().toStdString();
    const QStringList during = stalledTitles(timed(QStringLiteral("tasks")));
    EXPECT_TRUE(during.contains(QStringLiteral("Landlord about the boiler")));
    EXPECT_FALSE(during.contains(QStringLiteral("CHASE Plumber about the leak")));
    expectLocalRequestsAnswer(QStringLiteral("Local beside a stalled setup file"));
    EXPECT_TRUE(read(QStringLiteral("Areas/Personal/chores.org")).contains("Landlord about the boiler\n"));

    folder->release();
    EXPECT_TRUE(waitForTask(QStringLiteral("Plumber about the leak")));
}

// The checklists folder on a network folder that stops answering: a
// checklist asked for by name is an error naming its file, not "not
// found", the list is such an error too, and the local files are served.
TEST_F(StalledFolderTest, AStalledChecklistIsAnErrorNamingItNotMissing)
{
    home->writeFile(QStringLiteral("checklist-server/packing.org"), "* Passport\n* Tickets\n");
    StallingFolder checklists(home->filePath(QStringLiteral("checklist-server")), gtd(QStringLiteral("Checklists")));
    ASSERT_TRUE(checklists.isMounted()) << checklists.why().toStdString();
    const auto releaseChecklists = qScopeGuard([&] { checklists.release(); });
    start({});
    ASSERT_TRUE(timed(QStringLiteral("get"), {{"id", "packing"}}, QStringLiteral("checklist"))
                    .value(QStringLiteral("success")).toBool());

    checklists.stall();
    // The first look gives the file up; from then on the folder counts as
    // not answering, and the list names it.
    const QJsonObject refused = timed(QStringLiteral("get"), {{"id", "packing"}}, QStringLiteral("checklist"));
    EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
    EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("packing.org")));
    const QJsonObject list = timed(QStringLiteral("templates"), {}, QStringLiteral("checklist"));
    EXPECT_EQ(list.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
    EXPECT_TRUE(list.value(QStringLiteral("error")).toString().contains(QStringLiteral("Checklists")));
    expectLocalRequestsAnswer(QStringLiteral("Local beside stalled checklists"));

    checklists.release();
    const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
    while (!timed(QStringLiteral("get"), {{"id", "packing"}}, QStringLiteral("checklist")).value(QStringLiteral("success")).toBool()
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(timed(QStringLiteral("get"), {{"id", "packing"}}, QStringLiteral("checklist")).value(QStringLiteral("success")).toBool());
}

// The folder stops answering between a change's read of the file and its
// look for an editor's lock beside it (`.#remote.org`, whose attributes
// wait): the change answers within the bound with an error naming the
// file, and the local files are served.
TEST_F(StalledFolderTest, AnEditorLockLookThatWaitsIsAnErrorNamingTheFile)
{
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Remote three")));
    folder->stallFolder(QStringLiteral("/.#remote.org"));
    const QJsonObject refused = timed(QStringLiteral("update"), {{"task_id", "r-two"}, {"title", "Changed"}});
    EXPECT_GT(folder->stalledLooks(QStringLiteral("/.#remote.org")), 0);
    EXPECT_FALSE(refused.value(QStringLiteral("success")).toBool());
    EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
    EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("remote.org")));
    expectLocalRequestsAnswer(QStringLiteral("Local beside a stalled lock"));
}

// A file at the root that is a link into a network folder whose server
// stopped answering (its opens and reads wait): the wait is
// the link's own, not that of the root holding it. Once the link is given
// up on, the local files beside it (Inbox.org, an area file) answer, a
// create goes into Inbox.org, and the link keeps the entries last read.
TEST_F(StalledFolderTest, ALinkIntoAStalledFolderIsGivenUpAloneNotTheFolderHoldingIt)
{
    home->writeFile(QStringLiteral("linked-server/linked.org"),
                    "* TODO Linked one\n:PROPERTIES:\n:ID: l-one\n:END:\n"
                    "* TODO Linked two\n:PROPERTIES:\n:ID: l-two\n:END:\n");
    StallingFolder linked(home->filePath(QStringLiteral("linked-server")), home->filePath(QStringLiteral("mnt/linked")));
    ASSERT_TRUE(linked.isMounted()) << linked.why().toStdString();
    const auto releaseLinked = qScopeGuard([&] { linked.release(); });
    ASSERT_EQ(::symlink(QFile::encodeName(home->filePath(QStringLiteral("mnt/linked/linked.org"))).constData(),
                        QFile::encodeName(gtd(QStringLiteral("linked.org"))).constData()),
              0);
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Linked two")));

    linked.stall();
    // A change on the server: the next sweep wants to read the file again.
    home->writeFile(QStringLiteral("linked-server/linked.org"),
                    "* TODO Linked one\n:PROPERTIES:\n:ID: l-one\n:END:\n"
                    "* TODO Linked two\n:PROPERTIES:\n:ID: l-two\n:END:\n* TODO Linked new\n");
    // Requests until the link has been given up on (by a sweep before a
    // request or one of the daemon's own); each answers.
    const auto givenUp = [this] {
        return QString::fromUtf8(daemon->log()).contains(QRegularExpression(QStringLiteral("linked\\.org/? has not answered")));
    };
    const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
    while (!givenUp() && std::chrono::steady_clock::now() < until) {
        if (!timed(QStringLiteral("tasks")).contains(QStringLiteral("success")))
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(givenUp()) << daemon->log().right(2000).constData();
    EXPECT_GT(linked.stalledLooks(QStringLiteral("/linked.org")), 0);

    // Inbox.org lies beside the link: it answers, as do the other local files.
    EXPECT_TRUE(timed(QStringLiteral("update"), {{"task_id", "t-milk"}, {"title", "Buy oat milk"}})
                    .value(QStringLiteral("success")).toBool());
    expectLocalRequestsAnswer(QStringLiteral("Local beside a stalled link"));
    const QStringList during = stalledTitles(timed(QStringLiteral("tasks")));
    for (const char *title : {"Linked one", "Linked two", "Buy oat milk", "Local beside a stalled link"})
        EXPECT_TRUE(during.contains(QLatin1String(title))) << title;
    EXPECT_FALSE(daemon->log().contains("Inbox.org: not answering")) << daemon->log().right(2000).constData();

    linked.release();
    home->writeFile(QStringLiteral("linked-server/linked.org"), "* TODO Linked three\n");
    EXPECT_TRUE(waitForTask(QStringLiteral("Linked three")));
}

// A link at the root and one in an area folder, each to a file in a
// network folder whose names' attributes stop answering after they were
// read (the link's own look waits where it leads): each link is given up on
// as a file that does not answer, not as a folder holding nothing, so the
// entries last read from it stay in `tasks`, also at the walks after the
// first that gave it up (the area folder then taken from the last walk);
// once the folder answers, what changed meanwhile is read.
TEST_F(StalledFolderTest, ALinkToAFileWhoseAttributesStallKeepsItsEntries)
{
    home->writeFile(QStringLiteral("linked-server/top.org"), "* TODO Linked top\n:PROPERTIES:\n:ID: l-top\n:END:\n");
    home->writeFile(QStringLiteral("linked-server/area.org"), "* TODO Linked area\n:PROPERTIES:\n:ID: l-area\n:END:\n");
    StallingFolder linked(home->filePath(QStringLiteral("linked-server")), home->filePath(QStringLiteral("mnt/linked")));
    ASSERT_TRUE(linked.isMounted()) << linked.why().toStdString();
    const auto releaseLinked = qScopeGuard([&] { linked.release(); });
    for (const auto &[target, link] : {std::pair{"top.org", "top.org"}, std::pair{"area.org", "Areas/Personal/area.org"}})
        ASSERT_EQ(::symlink(QFile::encodeName(home->filePath(QStringLiteral("mnt/linked/") + QLatin1String(target))).constData(),
                            QFile::encodeName(gtd(QLatin1String(link))).constData()),
                  0);
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Linked top")));
    ASSERT_TRUE(waitForTask(QStringLiteral("Linked area")));

    linked.stallNamesIn(QStringLiteral("/"));
    // Each new folder makes a sweep walk the tree again: the first gives
    // the links up, the next ones meet them given up already.
    for (int walk = 1; walk <= 3; ++walk) {
        SCOPED_TRACE("walk " + std::to_string(walk));
        const QString title = QStringLiteral("Fresh %1").arg(walk);
        home->writeFile(QStringLiteral("Documents/GTD/Areas/Fresh%1/fresh.org").arg(walk), "* TODO " + title.toUtf8() + "\n");
        EXPECT_TRUE(waitForTask(title));
        const QStringList during = stalledTitles(timed(QStringLiteral("tasks")));
        for (const char *kept : {"Linked top", "Linked area", "Buy milk"})
            EXPECT_TRUE(during.contains(QLatin1String(kept))) << kept;
    }
    EXPECT_GT(linked.stalledLooks(QStringLiteral("/top.org")) + linked.stalledLooks(QStringLiteral("/area.org")), 0);

    home->writeFile(QStringLiteral("linked-server/area.org"), "* TODO Linked area again\n");
    linked.release();
    EXPECT_TRUE(waitForTask(QStringLiteral("Linked area again")));
    EXPECT_TRUE(stalledTitles(timed(QStringLiteral("tasks"))).contains(QStringLiteral("Linked top")));
}

// Three roots, the first after the local one on a network folder whose own
// attributes stop answering after it was read: a write into the last root,
// which checks that the file lies in a root (each root's path resolved in
// turn), is not held by the stalled one, and is made.
TEST_F(StalledFolderTest, AStalledRootHoldsNoWriteIntoAnotherRoot)
{
    home->writeFile(QStringLiteral("net-server/Inbox.org"), "* TODO Net inbox\n:PROPERTIES:\n:ID: n-inbox\n:END:\n");
    home->writeFile(QStringLiteral("Second/GTD/Inbox.org"), "* TODO Second local\n:PROPERTIES:\n:ID: s-local\n:END:\n");
    StallingFolder net(home->filePath(QStringLiteral("net-server")), home->filePath(QStringLiteral("Net/GTD")));
    ASSERT_TRUE(net.isMounted()) << net.why().toStdString();
    const auto releaseNet = qScopeGuard([&] { net.release(); });
    home->writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                    "version: 1\nworkspaces:\n"
                    "    -   id: \"net\"\n        name: \"Net\"\n        gtd_root: \"~/Net/GTD\"\n"
                    "    -   id: \"second\"\n        name: \"Second\"\n        gtd_root: \"~/Second/GTD\"\n"
                    "active_workspaces:\n    - \"default\"\n    - \"net\"\n    - \"second\"\n");
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Net inbox")));
    ASSERT_TRUE(waitForTask(QStringLiteral("Second local")));

    net.stallFolder(QStringLiteral("/"));
    // Requests until a sweep has looked at the stalled root; each answers.
    const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
    while (net.stalledLooks(QStringLiteral("/")) == 0 && std::chrono::steady_clock::now() < until) {
        if (!timed(QStringLiteral("tasks")).contains(QStringLiteral("success")))
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_GT(net.stalledLooks(QStringLiteral("/")), 0);
    const QJsonObject updated = timed(QStringLiteral("update"), {{"task_id", "s-local"}, {"title", "Second changed"}});
    EXPECT_TRUE(updated.value(QStringLiteral("success")).toBool());
    EXPECT_TRUE(home->readFile(QStringLiteral("Second/GTD/Inbox.org")).contains("Second changed"));
    expectLocalRequestsAnswer(QStringLiteral("Local beside a stalled root"));
}

// A file reference whose target lies on a network folder whose server
// stopped answering (the names' stats in it wait): opening it records the
// access within the bound, the reference is not called broken (whether the
// file is there is not known), and the local files are served.
TEST_F(StalledFolderTest, AReferenceIntoAStalledFolderIsAccessedNotCalledBroken)
{
    home->writeFile(QStringLiteral("docs-server/manual.pdf"), "%PDF");
    StallingFolder docs(home->filePath(QStringLiteral("docs-server")), home->filePath(QStringLiteral("mnt/docs")));
    ASSERT_TRUE(docs.isMounted()) << docs.why().toStdString();
    const auto releaseDocs = qScopeGuard([&] { docs.release(); });
    home->writeFile(QStringLiteral("Documents/GTD/References.org"),
                    ("* Manual\n:PROPERTIES:\n:ID: f-manual\n:REF_TYPE: file\n:REF_URI: "
                     + home->filePath(QStringLiteral("mnt/docs/manual.pdf"))
                     + "\n:REF_STATUS: filed\n:BROKEN: nil\n:END:\n").toUtf8());
    start({});
    ASSERT_TRUE(timed(QStringLiteral("access_reference"), {{"ref_id", "f-manual"}}).value(QStringLiteral("success")).toBool());

    docs.stallNamesIn(QStringLiteral("/"));
    const QJsonObject accessed = timed(QStringLiteral("access_reference"), {{"ref_id", "f-manual"}});
    EXPECT_GT(docs.stalledLooks(QStringLiteral("/manual.pdf")), 0);
    EXPECT_TRUE(accessed.value(QStringLiteral("success")).toBool());
    EXPECT_FALSE(accessed.value(QStringLiteral("data")).toObject().value(QStringLiteral("is_broken")).toBool(true));
    EXPECT_TRUE(read(QStringLiteral("References.org")).contains(":BROKEN: nil\n"));
    expectLocalRequestsAnswer(QStringLiteral("Local beside a stalled reference"));
}

// SIGTERM while a read of the daemon waits in the stalled folder: the
// socket goes at once; the process itself may be held by the kernel until
// the read returns, and then ends with status 0.
TEST_F(StalledFolderTest, AStopRemovesTheSocketWhileAReadWaits)
{
    folder->stall();
    start({});
    ASSERT_TRUE(folder->waitForStalledLook(QStringLiteral("/remote.org")));
    const QString socket = daemon->socketPath();
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(daemon->process().sendSignal(SIGTERM));
    const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
    while (QFile::exists(socket) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(QFile::exists(socket));
    std::cout << "socket removed " << took.elapsed() << " ms after SIGTERM\n";
    folder->release();
    EXPECT_EQ(daemon->stop(), 0);
    daemon.reset();
}

// A network folder whose listings tell no kinds of names (each name's kind
// takes a stat of its own) and whose names' stats stop answering while the
// folder's own stat and listing still answer: a sweep that lists it again
// gives the folder up once, not once for each name (each cost the bound),
// and its files keep the entries last read.
TEST_F(StalledFolderTest, NamesOfUntoldKindsThatStallGiveTheirFolderUpOnce)
{
    const QStringList names{QStringLiteral("more1.org"), QStringLiteral("more2.org"), QStringLiteral("more3.org"),
                            QStringLiteral("more4.org"), QStringLiteral("remote.org")};
    for (int i = 1; i <= 4; ++i)
        home->writeFile(QStringLiteral("remote-server/more%1.org").arg(i), QStringLiteral("* TODO More %1\n").arg(i).toUtf8());
    folder->tellNoKinds();
    start({QStringLiteral("-vv")});
    ASSERT_TRUE(waitForTask(QStringLiteral("Remote three")));
    ASSERT_TRUE(waitForTask(QStringLiteral("More 4")));
    folder->stallNamesIn(QStringLiteral("/"));
    // A new file on the server changes the folder: the next sweep lists it
    // again and looks at each name.
    home->writeFile(QStringLiteral("remote-server/new.org"), "* TODO Remote new\n");

    // Requests until a sweep has ended after the folder was given up on.
    const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
    const auto sweptAfterGivingUp = [this] {
        const QByteArray log = daemon->log();
        const qsizetype givenUp = log.indexOf("has not answered");
        return givenUp >= 0 && log.indexOf("[store] sweep listed", givenUp) >= 0;
    };
    while (!sweptAfterGivingUp() && std::chrono::steady_clock::now() < until) {
        if (!timed(QStringLiteral("tasks")).contains(QStringLiteral("success")))
            break;
        std::this_thread::sleep_for(100ms);
    }
    // How many looks at the folder's names (or how many of its names) wait.
    const auto stalled = [&](bool namesOnly) {
        int count = 0;
        for (const QString &name : names)
            count += namesOnly ? std::min(folder->stalledLooks(QLatin1Char('/') + name), 1)
                               : folder->stalledLooks(QLatin1Char('/') + name);
        return count;
    };
    ASSERT_TRUE(sweptAfterGivingUp()) << daemon->log().right(2000).constData();
    // Looks begun before the folder was given up on (a request's sweep and
    // the daemon's own) may wait beside the first; the walk does not go on
    // to the folder's other names.
    EXPECT_LT(stalled(true), names.size()) << daemon->log().right(2000).constData();
    const int waiting = stalled(false);
    // Later sweeps that walk the tree again do not look at the folder again.
    const qsizetype mark = daemon->log().size();
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Fresh/fresh.org"), "* TODO Fresh beside untold kinds\n");
    EXPECT_TRUE(waitForTask(QStringLiteral("Fresh beside untold kinds")));
    EXPECT_TRUE(daemon->log().indexOf("[store] sweep listed", mark) >= 0);
    EXPECT_EQ(stalled(false), waiting);
    const QStringList during = stalledTitles(timed(QStringLiteral("tasks")));
    for (const char *title : {"Remote one", "Remote three", "More 1", "More 4", "Buy milk"})
        EXPECT_TRUE(during.contains(QLatin1String(title))) << title;
    expectLocalRequestsAnswer(QStringLiteral("Local beside untold kinds"));

    folder->release();
    EXPECT_TRUE(waitForTask(QStringLiteral("Remote new")));
}

// A network folder whose file system stops answering a look at itself
// (statfs, which a walk asks of each device it meets, to keep out the
// kernel's pseudo file systems) while its files still answer: neither the
// watches' set-up nor the scan is held, the local files are served, the
// folder is named in the log, and once it answers its entries come.
TEST_F(StalledFolderTest, AFileSystemThatDoesNotAnswerStatfsHoldsNoWalk)
{
    folder->stallFileSystem();
    start({});
    ASSERT_TRUE(folder->waitForStalledLook(QStringLiteral("/")));
    expectLocalRequestsAnswer(QStringLiteral("Local beside a silent file system"));
    const auto until = std::chrono::steady_clock::now() + kStalledAnswerBound;
    while (!daemon->log().contains("Areas/Remote/ has not answered") && std::chrono::steady_clock::now() < until) {
        if (!timed(QStringLiteral("tasks")).contains(QStringLiteral("success")))
            break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(daemon->log().contains("Areas/Remote/ has not answered")) << daemon->log().right(2000).constData();

    folder->release();
    EXPECT_TRUE(waitForTask(QStringLiteral("Remote three")));
}

// An entry moved into a file of the folder, whose names' attributes stop
// answering while halvornd still looks at the move's two files (a save
// racing the move may land for a few seconds): that look gives the file up
// within the bound, so a write into a local file, which waits for the
// look, answers; the unanswered look counts as neither a change nor a
// settled look. Once the folder answers, the move stands: the entry in the
// destination only, not put back, not taken out.
TEST_F(StalledFolderTest, AMoveWhoseFileStopsAnsweringIsLookedAtAgainWithoutHoldingWrites)
{
    home->writeFile(QStringLiteral("shared-server/plans.org"),
                    "* PROJECT Shared plans\n:PROPERTIES:\n:ID: s-plans\n:END:\n");
    StallingFolder shared(home->filePath(QStringLiteral("shared-server")), gtd(QStringLiteral("Areas/Shared")),
                          StallingFolder::Access::Writable);
    ASSERT_TRUE(shared.isMounted()) << shared.why().toStdString();
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Shared plans")));
    const QJsonObject moved = timed(QStringLiteral("refile_task"), {{"task_id", "t-milk"}, {"project_id", "s-plans"}});
    ASSERT_TRUE(moved.value(QStringLiteral("success")).toBool());
    shared.stallNamesIn(QStringLiteral("/"));
    ASSERT_TRUE(shared.waitForStalledLook(QStringLiteral("/plans.org")));

    const QJsonObject created = timed(QStringLiteral("create"), {{"title", "Local beside a watched move"}});
    EXPECT_TRUE(created.value(QStringLiteral("success")).toBool());
    EXPECT_TRUE(read(QStringLiteral("Inbox.org")).contains("Local beside a watched move"));

    shared.release();
    EXPECT_TRUE(waitForTask(QStringLiteral("Buy milk")));
    // A later write waits for the next look, which reads both files again.
    EXPECT_TRUE(timed(QStringLiteral("create"), {{"title", "After the folder answered"}})
                    .value(QStringLiteral("success")).toBool());
    EXPECT_EQ(read(QStringLiteral("Inbox.org")).count("Buy milk"), 0);
    EXPECT_EQ(home->readFile(QStringLiteral("shared-server/plans.org")).count("Buy milk"), 1);
    const QByteArray log = daemon->log();
    EXPECT_FALSE(log.contains("was put back")) << log.right(2000).constData();
    EXPECT_FALSE(log.contains("taken out of it later")) << log.right(2000).constData();
    EXPECT_FALSE(log.contains("in both")) << log.right(2000).constData();
    // Stopped before the folder goes.
    EXPECT_EQ(daemon->stop(), 0);
    daemon.reset();
}

// The real halvornd beside an area folder on a writable network mount whose
// server stops answering in the middle of a write: a FUSE folder whose
// temporary file's create, write, fsync, attribute copy or rename waits
// until the test lets it go. The held write costs only its own file:
// creates into the local Inbox and changes of local entries answer, `tasks`
// lists each entry once, a change of the held file's entries is an error
// naming it; once the folder answers, the held change ends as it would
// have, nothing lost or doubled. Each answer time is printed; the bound on
// each wait only catches a hang (the fault held every write for as long as
// the stall lasted).
#include "GtdFixture.h"

#include "support/StallingFolder.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kHeldWriteAnswerBound = 60s;

const char *const heldWritePlansOrg = "* PROJECT Shared plans\n:PROPERTIES:\n:ID: s-plans\n:END:\n"
                                      "** TODO Shared one\n:PROPERTIES:\n:ID: s-one\n:END:\n"
                                      "** TODO Shared two\n:PROPERTIES:\n:ID: s-two\n:END:\n";

QJsonObject heldWriteRequest(const QString &cmd, const QJsonObject &params)
{
    return {{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), cmd}, {QStringLiteral("params"), params}};
}

// How often `title` is among the titles `tasks` lists.
int heldWriteListed(const QJsonObject &tasks, const QString &title)
{
    int n = 0;
    for (const QJsonValue &t : tasks.value(QStringLiteral("data")).toArray())
        n += t.toObject().value(QStringLiteral("title")).toString() == title;
    return n;
}

// A change whose write is held, and how the files stand once it ended.
struct HeldChange
{
    const char *name;
    const char *step;    // the write's step that waits
    const char *cmd;
    const char *params;  // JSON
    const char *during;  // a title `tasks` lists once while the write is held
    const char *after;   // the title the change leaves: once in the files and in `tasks`
    const char *other;   // an entry of plans.org the change does not touch
    const char *inPlans; // a line plans.org holds once after the change ("": none)
    const char *inLocal; // a line the local files hold once after it ("": none)
};

void PrintTo(const HeldChange &c, std::ostream *os)
{
    *os << c.name;
}

class StalledWriteTest : public GtdFixture, public ::testing::WithParamInterface<HeldChange>
{
protected:
    void SetUp() override
    {
        GtdFixture::SetUp();
        home->writeFile(QStringLiteral("shared-server/plans.org"), heldWritePlansOrg);
        folder = std::make_unique<StallingFolder>(home->filePath(QStringLiteral("shared-server")),
                                                  gtd(QStringLiteral("Areas/Shared")), StallingFolder::Access::Writable);
        if (!folder->isMounted())
            GTEST_SKIP() << "no folder whose writes wait: " << folder->why().toStdString();
    }

    void TearDown() override
    {
        if (folder)
            folder->release();
        GtdFixture::TearDown();
        folder.reset();
    }

    QJsonObject timed(const QString &cmd, const QJsonObject &params = {})
    {
        QElapsedTimer took;
        took.start();
        const QJsonObject r = daemon->query(heldWriteRequest(cmd, params), kHeldWriteAnswerBound);
        EXPECT_TRUE(r.contains(QStringLiteral("success"))) << cmd.toStdString() << ": no answer within " << took.elapsed() << " ms";
        std::cout << cmd.toStdString() << " answered in " << took.elapsed() << " ms: "
                  << QJsonDocument(r).toJson(QJsonDocument::Compact).left(200).toStdString() << '\n';
        return r;
    }

    // Waits until `tasks` lists `title`.
    bool waitForTask(const QString &title)
    {
        const auto until = std::chrono::steady_clock::now() + kHeldWriteAnswerBound;
        while (std::chrono::steady_clock::now() < until) {
            if (heldWriteListed(daemon->query(heldWriteRequest(QStringLiteral("tasks"), {}), kHeldWriteAnswerBound), title) > 0)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The local org files of the tree, and the mount's file as its server holds it.
    QByteArray localFiles() const
    {
        return read(QStringLiteral("Inbox.org")) + read(QStringLiteral("Areas/Personal/house.org"))
               + read(QStringLiteral("Projects/trip.org"));
    }
    QByteArray plans() const { return home->readFile(QStringLiteral("shared-server/plans.org")); }

    // The change sent on a thread of its own: its reply once it came.
    std::future<QJsonObject> send(const QString &cmd, const QJsonObject &params)
    {
        return std::async(std::launch::async, [this, request = heldWriteRequest(cmd, params)] {
            return daemon->query(request, 10 * kHeldWriteAnswerBound);
        });
    }

    std::unique_ptr<StallingFolder> folder;
};

} // namespace

// A change whose write into the folder waits at one of its steps: ten
// creates into the local Inbox, an update of a local entry, `tasks` and
// `metrics` answer meanwhile, each once and made once; `tasks` lists the
// entry the change moves once; a change of another entry of the held file
// is an error naming it. Once the folder answers, the held change succeeds
// and every entry is in the files once.
TEST_P(StalledWriteTest, AHeldWriteHoldsOnlyItsOwnFile)
{
    const HeldChange &c = GetParam();
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Shared two")));
    folder->stallWrites(QString::fromLatin1(c.step));
    std::future<QJsonObject> held = send(QString::fromLatin1(c.cmd), QJsonDocument::fromJson(c.params).object());
    // A failed check ends the case: the folder answers before the held
    // change's reply is waited for.
    const auto releaseFirst = qScopeGuard([this] { folder->release(); });
    ASSERT_TRUE(folder->waitForStalledStep(QString::fromLatin1(c.step)));

    for (int i = 1; i <= 10; ++i) {
        const QJsonObject created = timed(QStringLiteral("create"), {{"title", QStringLiteral("Beside a held write %1").arg(i)}});
        ASSERT_TRUE(created.value(QStringLiteral("success")).toBool()) << i;
    }
    EXPECT_TRUE(timed(QStringLiteral("update"), {{"task_id", "t-door"}, {"title", "Door beside a held write"}})
                    .value(QStringLiteral("success")).toBool());
    EXPECT_TRUE(timed(QStringLiteral("metrics")).value(QStringLiteral("success")).toBool());
    const QJsonObject during = timed(QStringLiteral("tasks"));
    EXPECT_EQ(heldWriteListed(during, QString::fromLatin1(c.during)), 1);
    EXPECT_EQ(heldWriteListed(during, QStringLiteral("Beside a held write 10")), 1);
    const QJsonObject refused = timed(QStringLiteral("update"), {{"task_id", QString::fromLatin1(c.other)}, {"title", "Changed meanwhile"}});
    EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
    EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("plans.org")))
        << refused.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(held.wait_for(0s), std::future_status::timeout) << "the held change answered before its folder did";

    folder->release();
    const QJsonObject reply = held.get();
    EXPECT_TRUE(reply.value(QStringLiteral("success")).toBool()) << QJsonDocument(reply).toJson().toStdString();
    const QByteArray files = localFiles() + plans();
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(read(QStringLiteral("Inbox.org")).count(QStringLiteral("Beside a held write %1\n").arg(i).toUtf8()), 1) << i;
    EXPECT_EQ(read(QStringLiteral("Areas/Personal/house.org")).count("Door beside a held write"), 1);
    EXPECT_EQ(files.count("Changed meanwhile"), 0);
    EXPECT_EQ(files.count(QByteArray(c.after)), 1) << files.constData();
    if (*c.inPlans) {
        EXPECT_EQ(plans().count(c.inPlans), 1) << plans().constData();
    }
    if (*c.inLocal) {
        EXPECT_EQ(localFiles().count(c.inLocal), 1);
    }
    const QJsonObject after = timed(QStringLiteral("tasks"));
    EXPECT_EQ(heldWriteListed(after, QString::fromLatin1(c.after)), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EachStepOfAWrite, StalledWriteTest,
    ::testing::Values(
        HeldChange{"RefileIntoTheFolderHeldAtCreate", "create", "refile_task",
                   R"({"task_id":"t-milk","project_id":"s-plans"})", "Buy milk", "Buy milk", "s-two", "Buy milk", ""},
        HeldChange{"UpdateHeldAtWrite", "write", "update", R"({"task_id":"s-one","title":"Shared one renamed"})",
                   "Shared one", "Shared one renamed", "s-two", "Shared one renamed", ""},
        HeldChange{"RefileOutOfTheFolderHeldAtFsync", "fsync", "refile_task",
                   R"({"task_id":"s-one","project_id":"p-fence"})", "Shared one", "Shared one", "s-two", "", "Shared one"},
        HeldChange{"CompleteHeldAtTheAttributeCopy", "attr", "complete", R"({"task_id":"s-two"})", "Shared two", "Shared two", "s-one",
                   "Shared two", ""},
        HeldChange{"RefileOutOfTheFolderHeldAtRename", "rename", "refile_task",
                   R"({"task_id":"s-two","project_id":"p-trip"})", "Shared two", "Shared two", "s-one", "", "Shared two"}),
    [](const ::testing::TestParamInfo<HeldChange> &info) { return std::string(info.param.name); });

// A move into the folder whose rename waits, and whose server goes silent
// right after the rename went through: the look at the file just written
// does not answer. The reply tells what is true (the entry is in both
// files for now), and once the folder answers the look after moves settles
// the move: the entry in the destination only.
TEST_F(StalledWriteTest, AMoveWhoseDestinationGoesSilentAfterItsRenameTellsTheTruth)
{
    start({});
    ASSERT_TRUE(waitForTask(QStringLiteral("Shared two")));
    folder->stallWrites(QStringLiteral("rename silence"));
    std::future<QJsonObject> moved = send(QStringLiteral("refile_task"), {{"task_id", "t-milk"}, {"project_id", "s-plans"}});
    const auto releaseFirst = qScopeGuard([this] { folder->release(); });
    ASSERT_TRUE(folder->waitForStalledStep(QStringLiteral("rename")));
    folder->stallWrites(QStringLiteral("silence"));
    const QJsonObject reply = moved.get();
    std::cout << "the move answered: " << QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString() << '\n';
    const QString error = reply.value(QStringLiteral("error")).toString();
    EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
    EXPECT_FALSE(error.contains(QStringLiteral("stays where it was"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("in both"))) << error.toStdString();

    folder->release();
    // Until the look after moves took it out of the source, and the store
    // holds what it wrote.
    const auto until = std::chrono::steady_clock::now() + kHeldWriteAnswerBound;
    while ((read(QStringLiteral("Inbox.org")).contains("Buy milk")
            || heldWriteListed(daemon->query(heldWriteRequest(QStringLiteral("tasks"), {}), kHeldWriteAnswerBound),
                               QStringLiteral("Buy milk")) != 1)
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(read(QStringLiteral("Inbox.org")).count("Buy milk"), 0) << daemon->log().right(3000).constData();
    EXPECT_EQ(plans().count("Buy milk"), 1);
    EXPECT_EQ(heldWriteListed(timed(QStringLiteral("tasks")), QStringLiteral("Buy milk")), 1);
    EXPECT_EQ(daemon->stop(), 0);
    daemon.reset();
}

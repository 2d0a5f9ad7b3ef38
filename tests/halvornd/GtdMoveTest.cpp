// Moves between files: one engine for refile, clarify, area changes, reorder
// and the soft delete, with the archive's guarantees (an edit saved between
// the two writes is never lost, a refused move writes nothing), ids of moved
// sub-entries kept, and the cookies of the right parents.
#include "GtdFixture.h"

#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class GtdMoveTest : public GtdFixture
{
};

// The daemon's own objects in this process, to edit the source file exactly
// between the write of the destination and the write of the source.
class GtdMoveRaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        ASSERT_TRUE(home.writeFile("GTD/Inbox.org", "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"
                                                    "* TODO Call Ann\n:PROPERTIES:\n:ID: t-call\n:END:\n"));
        ASSERT_TRUE(home.writeFile("GTD/house.org", "* PROJECT Paint fence [0/0]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"));
        GtdSettings settings;
        settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath("GTD")});
        store = std::make_unique<GtdStore>(settings);
        store->scanAll();
        changes = std::make_unique<GtdChanges>(*store);
    }

    // Runs `edit` on the source once, right after the destination was written.
    void editOnce(const QString &rel, const QByteArray &from, const QByteArray &to)
    {
        calls = 0;
        changes->writer().afterDestinationWritten = [this, rel, from, to] {
            if (calls++ == 0)
                home.writeFile("GTD/" + rel, home.readFile("GTD/" + rel).replace(from, to));
        };
    }

    TempHome home;
    std::unique_ptr<GtdStore> store;
    std::unique_ptr<GtdChanges> changes;
    int calls = 0;
};

using Move = std::function<void(GtdChanges &)>;

} // namespace

TEST_F(GtdMoveRaceTest, AnEditOfTheMovedEntryBetweenTheTwoWritesIsKept)
{
    // Every kind of cross-file move of t-milk.
    const std::vector<std::pair<const char *, Move>> moves = {
        {"refile_task", [](GtdChanges &c) { c.refileTask(Params(QJsonObject{{"task_id", "t-milk"}, {"project_id", "p-fence"}})); }},
        {"update project_id", [](GtdChanges &c) { c.update(Params(QJsonObject{{"task_id", "t-milk"}, {"project_id", "p-fence"}})); }},
        {"clarify", [](GtdChanges &c) {
             c.clarify(Params(QJsonObject{{"task_id", "t-milk"}, {"state", "NEXT"}, {"project_id", "p-fence"}}));
         }},
        {"reorder", [](GtdChanges &c) { c.reorder(Params(QJsonObject{{"task_id", "t-milk"}, {"project_id", "p-fence"}})); }},
        {"delete", [](GtdChanges &c) { c.remove(Params(QJsonObject{{"task_id", "t-milk"}})); }},
    };
    for (const auto &[name, run] : moves) {
        SCOPED_TRACE(name);
        SetUp();
        editOnce("Inbox.org", ":ID: t-milk\n:END:\n", ":ID: t-milk\n:END:\nTwo litres.\n");
        run(*changes);
        EXPECT_GE(calls, 1);
        const QByteArray inbox = home.readFile("GTD/Inbox.org");
        const QByteArray house = home.readFile("GTD/house.org");
        const QByteArray deleted = home.readFile("GTD/ArchiveDeleted.org");
        // The entry with the user's edit is in exactly one file.
        EXPECT_EQ(inbox.count("Buy milk") + house.count("Buy milk") + deleted.count("Buy milk"), 1);
        EXPECT_EQ(inbox.count("Two litres.") + house.count("Two litres.") + deleted.count("Two litres."), 1)
            << inbox.constData() << "---\n" << house.constData() << "---\n" << deleted.constData();
        EXPECT_TRUE(inbox.contains("Call Ann"));
    }
}

TEST_F(GtdMoveRaceTest, AnEditOfAnotherEntryBetweenTheTwoWritesIsKept)
{
    editOnce("Inbox.org", "Call Ann", "Call Ann today");
    changes->refileTask(Params(QJsonObject{{"task_id", "t-milk"}, {"project_id", "p-fence"}}));
    EXPECT_EQ(home.readFile("GTD/Inbox.org"), QByteArray("* TODO Call Ann today\n:PROPERTIES:\n:ID: t-call\n:END:\n"));
    EXPECT_EQ(home.readFile("GTD/house.org"),
              QByteArray("* PROJECT Paint fence [0/1]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"));
}

// With editor locks respected, a move whose source is being edited is
// refused and writes nothing, however often it is retried.
TEST_F(GtdMoveTest, AMoveRefusedByAnEditorLockWritesNothing)
{
    home->writeFile(QStringLiteral(".config/halvorn/config.yaml"), "org:\n    respect_editor_locks: true\n");
    ASSERT_EQ(::symlink("someone@host.1234:1700000000", QFile::encodeName(gtd(".#Inbox.org")).constData()), 0);
    start();
    const QByteArray house = read("Areas/Personal/house.org");
    const QByteArray inbox = read("Inbox.org");
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QJsonObject refused = reply(QStringLiteral("refile_task"), {{"task_id", "t-milk"}, {"project_id", "p-fence"}});
        EXPECT_FALSE(refused.value("success").toBool());
        EXPECT_EQ(refused.value("code").toString(), "conflict");
    }
    EXPECT_EQ(read("Areas/Personal/house.org"), house);
    EXPECT_EQ(read("Inbox.org"), inbox);
}

// Sub-entries without an :ID: keep the id clients know them by when their
// project moves to another file (also when the whole file is renamed).
TEST_F(GtdMoveTest, MovedSubEntriesKeepTheirIds)
{
    home->writeFile(QStringLiteral("Documents/GTD/Projects/trip.org"),
                    "* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:END:\n** TODO Pack bags\n*** TODO Find passport\n");
    home->writeFile(QStringLiteral("Documents/GTD/Projects/move.org"),
                    "* PROJECT Move house\n:PROPERTIES:\n:ID: p-move\n:END:\n** TODO Pack boxes\n* TODO Stays here\n");
    start();
    auto idOf = [&](const QString &title) {
        for (const QJsonValue &t : ok(QStringLiteral("tasks")).toArray())
            if (t.toObject().value("title").toString() == title)
                return t.toObject().value("task_id").toString();
        return QString();
    };
    const QString bags = idOf("Pack bags"), passport = idOf("Find passport"), boxes = idOf("Pack boxes");
    ASSERT_TRUE(bags.startsWith("h-") && passport.startsWith("h-") && boxes.startsWith("h-"));

    ok(QStringLiteral("refile_to_area"), {{"task_id", "p-trip"}, {"area_id", "personal"}}); // alone: the file moves
    ok(QStringLiteral("refile_to_area"), {{"task_id", "p-move"}, {"area_id", "personal"}}); // the subtree moves
    for (const auto &[id, title] : {std::pair{bags, "Pack bags"}, {passport, "Find passport"}, {boxes, "Pack boxes"}}) {
        SCOPED_TRACE(title);
        EXPECT_EQ(task(id).value("title").toString(), title);
        ok(QStringLiteral("update"), {{"task_id", id}, {"state", "NEXT"}});
    }
    EXPECT_EQ(read("Projects/move.org"), QByteArray("* TODO Stays here\n"));
}

// A task reordered into a project counts in that project's cookie, in
// another file and in the project's own file alike.
TEST_F(GtdMoveTest, ReorderIntoAProjectUpdatesThatProjectsCookie)
{
    start();
    ok(QStringLiteral("reorder"), {{"task_id", "t-milk"}, {"after_task_id", "t-paint"}, {"project_id", "p-fence"}});
    EXPECT_TRUE(read("Areas/Personal/house.org").contains("* PROJECT Paint fence [1/3]\n"));
    ok(QStringLiteral("reorder"), {{"task_id", "t-door"}, {"after_task_id", "t-paint"}, {"project_id", "p-fence"}});
    EXPECT_TRUE(read("Areas/Personal/house.org").contains("* PROJECT Paint fence [1/4]\n"));
    EXPECT_EQ(task("t-door").value("project_id").toString(), "p-fence");
    // Out again: the cookie follows.
    ok(QStringLiteral("refile_to_area"), {{"task_id", "t-milk"}, {"area_id", "inbox"}});
    EXPECT_TRUE(read("Areas/Personal/house.org").contains("* PROJECT Paint fence [1/3]\n"));
}

// A move cut short (the destination written, the source not) leaves the
// entry in two files. The scan says so in the log, --check counts it, and the
// index row of the copy carries the id it is reported by.
TEST_F(GtdMoveTest, AnEntryLeftInTwoFilesIsReported)
{
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/house.org"),
                    read("Areas/Personal/house.org") + "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n");
    start();
    ok(QStringLiteral("tasks"));
    EXPECT_TRUE(daemon->log().contains("duplicate id t-milk~2 in ")) << daemon->log().constData();

    // The index is written in the background: wait for both rows.
    SQLite::Database db(home->filePath(".cache/halvorn/halvorn.db").toStdString(), SQLite::OPEN_READONLY);
    QStringList seen;
    QElapsedTimer timer;
    timer.start();
    do {
        seen.clear();
        SQLite::Statement rows(db, "SELECT task_id, id FROM tasks WHERE title = 'Buy milk' ORDER BY task_id");
        while (rows.executeStep())
            seen << QString::fromStdString(rows.getColumn(0).getString()) + '='
                        + QString::fromStdString(rows.getColumn(1).getString());
        if (seen.size() == 2)
            break;
        QThread::msleep(30);
    } while (timer.elapsed() < 10000);
    EXPECT_EQ(seen, QStringList({"t-milk=t-milk", "t-milk~2=t-milk~2"}));
    ASSERT_EQ(daemon->stop(), 0);
    daemon.reset();

    QProcess check;
    check.start(DaemonUnderTest::resourcesDir() + QStringLiteral("/halvornd"), {QStringLiteral("--check")});
    ASSERT_TRUE(check.waitForFinished(60000));
    const QByteArray out = check.readAllStandardOutput();
    EXPECT_EQ(check.exitCode(), 0);
    EXPECT_TRUE(out.contains("duplicate ids: 1\n")) << out.constData();
    EXPECT_TRUE(out.contains("t-milk~2 in ")) << out.constData();
}

// Temporary files of a writer that was killed are removed at the next start;
// those of a writer still running stay.
TEST_F(GtdMoveTest, TemporaryFilesOfAKilledWriterAreRemovedAtStart)
{
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(gone, &status, 0);
    const QString stale = QStringLiteral("Areas/Personal/.house.org.halvorn-%1-7.tmp").arg(gone);
    const QString live = QStringLiteral(".Inbox.org.halvorn-%1-0.tmp").arg(::getpid());
    home->writeFile("Documents/GTD/" + stale, read("Areas/Personal/house.org"));
    home->writeFile("Documents/GTD/" + live, read("Inbox.org"));
    start();
    EXPECT_EQ(task("t-milk").value("title").toString(), "Buy milk");
    // The clean-up follows the first scan once requests are served: the
    // answer above may come before it.
    QElapsedTimer waited;
    waited.start();
    while (QFile::exists(gtd(stale)) && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_FALSE(QFile::exists(gtd(stale)));
    EXPECT_TRUE(QFile::exists(gtd(live)));
}

// An area folder typed into config.yaml by hand that leaves the GTD folder is
// refused when the configuration is read: nothing is ever written there.
TEST_F(GtdMoveTest, AnAreaFolderOutsideTheRootFromConfigIsRefused)
{
    home->writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                    "areas:\n"
                    "    -   id: \"garden\"\n        name: \"Garden\"\n        dir: \"Areas/Garden\"\n"
                    "    -   id: \"evil\"\n        name: \"Evil\"\n        dir: \"../../outside\"\n");
    start();
    const QJsonObject refused = ok(QStringLiteral("refile_to_area"), {{"task_id", "t-milk"}, {"area_id", "evil"}}).toObject();
    EXPECT_FALSE(refused.value("area_known").toBool(true));
    EXPECT_FALSE(QFileInfo::exists(home->filePath("outside")));
    EXPECT_TRUE(read("Inbox.org").contains("* TODO Buy milk\n"));
    EXPECT_TRUE(daemon->log().contains("area evil: folder ../../outside is outside the GTD folder")) << daemon->log().constData();
    ok(QStringLiteral("refile_to_area"), {{"task_id", "t-call"}, {"area_id", "garden"}});
    EXPECT_TRUE(read("Areas/Garden/Tasks.org").contains("Call Ann"));
}

// A change of a copy reported as <id>~n gives it an id of its own; the reply
// carries that id with the entry's state and dates like any other.
TEST_F(GtdMoveTest, ChangeRepliesForACopyCarryItsNewId)
{
    QByteArray house = read("Areas/Personal/house.org");
    for (const char *copy : {"Copy A", "Copy B", "Copy C", "Copy D", "Copy E"})
        house += QByteArray("* TODO ") + copy + "\n:PROPERTIES:\n:ID: t-copy\n:END:\n";
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/house.org"), house);
    start();
    struct Case
    {
        const char *cmd;
        QJsonObject params;
        const char *state;
    };
    for (const Case &c : {Case{"complete", {}, "DONE"}, Case{"cancel", {}, "CANCELLED"},
                          Case{"update", {{"state", "WAITING"}}, "WAITING"},
                          Case{"set_property", {{"property", "EFFORT"}, {"value", "1:00"}}, "TODO"}}) {
        SCOPED_TRACE(c.cmd);
        QJsonObject params = c.params;
        params.insert("task_id", "t-copy~2");
        const QJsonObject data = ok(QString::fromLatin1(c.cmd), params).toObject();
        const QString id = data.value("task_id").toString();
        EXPECT_FALSE(id.startsWith("t-copy")) << id.toStdString();
        const QJsonObject entry = task(id);
        EXPECT_EQ(entry.value("state").toString(), c.state);
        if (QByteArray(c.cmd) != "set_property") {
            EXPECT_EQ(data.value("state").toString(), c.state);
        }
        if (QByteArray(c.cmd) == "complete" || QByteArray(c.cmd) == "cancel") {
            EXPECT_FALSE(data.value("completed_at").isNull());
        }
    }
}

// Every log line has time, level and component, the configuration's too;
// --help lists --check.
TEST_F(GtdMoveTest, ConfigLogLinesCarryTimeAndLevel)
{
    start();
    ok(QStringLiteral("tasks"));
    const QRegularExpression configLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z INFO \\[config\\] created "),
                                        QRegularExpression::MultilineOption);
    EXPECT_TRUE(configLine.match(QString::fromUtf8(daemon->log())).hasMatch()) << daemon->log().constData();

    QProcess help;
    help.start(DaemonUnderTest::resourcesDir() + QStringLiteral("/halvornd"), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(60000));
    EXPECT_TRUE(help.readAllStandardOutput().contains("  --check "));
}

// An update that names the project or area the entry already has changes nothing.
TEST_F(GtdMoveTest, UpdateToTheSameProjectOrAreaIsNoChange)
{
    start();
    const QByteArray house = read("Areas/Personal/house.org");
    EXPECT_FALSE(ok(QStringLiteral("update"), {{"task_id", "t-paint"}, {"project_id", "p-fence"}}).toObject().value("changed").toBool(true));
    EXPECT_FALSE(ok(QStringLiteral("update"), {{"task_id", "t-door"}, {"area_id", "personal"}}).toObject().value("changed").toBool(true));
    EXPECT_EQ(read("Areas/Personal/house.org"), house);
    EXPECT_TRUE(ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"project_id", "p-fence"}}).toObject().value("changed").toBool());
}

// An area folder that is a symbolic link to a folder outside the GTD folder
// is read, but nothing is ever moved into it or rewritten there.
TEST_F(GtdMoveTest, ALinkedAreaFolderOutsideTheRootIsNeverWrittenThrough)
{
    home->writeFile(QStringLiteral("elsewhere/garden.org"), "* TODO Prune roses\n:PROPERTIES:\n:ID: t-roses\n:AREA: garden\n:END:\n");
    ASSERT_TRUE(QDir().mkpath(gtd("Areas")));
    ASSERT_EQ(::symlink(QFile::encodeName(home->filePath("elsewhere")).constData(),
                        QFile::encodeName(gtd("Areas/Garden")).constData()), 0);
    home->writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                    "areas:\n    -   id: \"garden\"\n        name: \"Garden\"\n        dir: \"Areas/Garden\"\n");
    start();
    EXPECT_EQ(task("t-roses").value("title").toString(), "Prune roses");
    const QByteArray outside = home->readFile("elsewhere/garden.org");
    const QByteArray inbox = read("Inbox.org");
    for (const auto &[cmd, params] :
         {std::pair{"refile_to_area", QJsonObject{{"task_id", "t-milk"}, {"area_id", "garden"}}},
          {"clarify", QJsonObject{{"task_id", "t-milk"}, {"state", "NEXT"}, {"area_id", "garden"}}},
          {"clarify", QJsonObject{{"task_id", "t-milk"}, {"state", "NEXT"}, {"area_dir", "Areas/Garden"}}},
          {"refile_to_area", QJsonObject{{"task_id", "p-trip"}, {"area_id", "garden"}}}}) {
        SCOPED_TRACE(cmd);
        EXPECT_EQ(reply(QString::fromLatin1(cmd), params).value("code").toString(), "invalid_param");
    }
    // Renaming the area rewrites AREA inside the GTD folder only.
    ok(QStringLiteral("rename_area"), {{"old_id", "garden"}, {"new_id", "yard"}});
    EXPECT_EQ(QDir(home->filePath("elsewhere")).entryList(QDir::Files | QDir::Hidden), QStringList({"garden.org"}));
    EXPECT_EQ(home->readFile("elsewhere/garden.org"), outside);
    EXPECT_EQ(read("Inbox.org"), inbox);
    EXPECT_TRUE(QFile::exists(gtd("Projects/trip.org")));
}

// A file or the Projects folder as a symbolic link to somewhere outside the
// GTD folder: read, but never written through, by changes, moves or new
// projects; the reply says why.
TEST_F(GtdMoveTest, LinkedFilesAndFoldersOutsideTheRootAreNeverWrittenThrough)
{
    home->writeFile(QStringLiteral("elsewhere/tasks.org"), "* TODO Water plants\n:PROPERTIES:\n:ID: t-plants\n:END:\n");
    ASSERT_TRUE(QDir().mkpath(gtd("Areas/Work")));
    ASSERT_EQ(::symlink(QFile::encodeName(home->filePath("elsewhere/tasks.org")).constData(),
                        QFile::encodeName(gtd("Areas/Work/Tasks.org")).constData()), 0);
    home->writeFile(QStringLiteral("elsewhere-projects/trip.org"), read("Projects/trip.org"));
    ASSERT_TRUE(QFile::remove(gtd("Projects/trip.org")));
    ASSERT_TRUE(QDir().rmdir(gtd("Projects")));
    ASSERT_EQ(::symlink(QFile::encodeName(home->filePath("elsewhere-projects")).constData(),
                        QFile::encodeName(gtd("Projects")).constData()), 0);
    start();
    EXPECT_EQ(task("t-plants").value("title").toString(), "Water plants");
    EXPECT_EQ(task("t-hotel").value("title").toString(), "Book hotel");
    const QByteArray tasks = home->readFile("elsewhere/tasks.org");
    const QByteArray trip = home->readFile("elsewhere-projects/trip.org");
    const QByteArray inbox = read("Inbox.org");
    for (const auto &[cmd, params] :
         {std::pair{"update", QJsonObject{{"task_id", "t-plants"}, {"title", "Water the plants"}}},
          {"complete", QJsonObject{{"task_id", "t-plants"}}},
          {"refile_task", QJsonObject{{"task_id", "t-plants"}, {"project_id", "p-fence"}}},
          {"refile_task", QJsonObject{{"task_id", "t-milk"}, {"project_id", "p-trip"}}},
          {"update", QJsonObject{{"task_id", "t-hotel"}, {"title", "Book a hotel"}}},
          {"create", QJsonObject{{"title", "New project"}, {"state", "PROJECT"}}}}) {
        SCOPED_TRACE(cmd);
        const QJsonObject r = reply(QString::fromLatin1(cmd), params);
        EXPECT_EQ(r.value("code").toString(), "invalid_param");
        EXPECT_TRUE(r.value("error").toString().contains("outside the GTD folder")) << r.value("error").toString().toStdString();
    }
    EXPECT_EQ(home->readFile("elsewhere/tasks.org"), tasks);
    EXPECT_EQ(home->readFile("elsewhere-projects/trip.org"), trip);
    EXPECT_EQ(QDir(home->filePath("elsewhere-projects")).entryList(QDir::Files | QDir::Hidden), QStringList({"trip.org"}));
    EXPECT_EQ(read("Inbox.org"), inbox);
    EXPECT_TRUE(QFileInfo(gtd("Areas/Work/Tasks.org")).isSymLink());
    // Files inside the GTD folder are written as before.
    ok(QStringLiteral("update"), {{"task_id", "t-door"}, {"title", "Fix the door"}});
}

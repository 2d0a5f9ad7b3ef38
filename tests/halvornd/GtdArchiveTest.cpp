// Archiving and restoring end to end: the exact bytes of the source file and
// of Archive.org, the archive listing, and what the task list and the index
// show afterwards.
#include "GtdFixture.h"

#include "halvornd/gtd/GtdArchive.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// The helpers below come in two kinds: requests that go through the running daemon with ok() and
// reply(), and direct reads of the org files and of the index database. Tests combine both, so
// that a correct answer with wrong bytes on disk, or the reverse, still fails.
class GtdArchiveTest : public GtdFixture
{
protected:
    // The file with today's stamps (CLOSED [..], ARCHIVE_TIME) written as NOW.
    QByteArray normalised(const QString &rel, const QString &id = {}) const
    {
        // readNormalised() has already dealt with the CLOSED stamp and, when an id is passed, with
        // that id: the expected texts below read "CLOSED: [NOW]" and ":ID: ID". What remains here
        // is the archive stamp.
        QString text = QString::fromUtf8(readNormalised(rel, id));
        // The group keeps the key and its spacing, so ":ARCHIVE_TIME: 2024-05-03 Fri 09:00"
        // becomes ":ARCHIVE_TIME: NOW" and a change in alignment would still show up. The pattern
        // wants a weekday of exactly three word characters; a stamp in another form stays as it is
        // and fails the comparison.
        static const QRegularExpression archiveTime(QStringLiteral(R"((:ARCHIVE_TIME:\s+)\d{4}-\d\d-\d\d \w{3} \d\d:\d\d)"));
        text.replace(archiveTime, QStringLiteral("\\1NOW"));
        return text.toUtf8();
    }

    // Gives the error code of a reply, or an empty string when the reply carries none, so a
    // request that unexpectedly succeeds does not match an expected code.
    QString code(const QString &cmd, const QJsonObject &params)
    {
        return reply(cmd, params).value(QStringLiteral("code")).toString();
    }

    // Every org file of the tree, to show that a refused request wrote nothing.
    QList<QByteArray> allFiles() const
    {
        QList<QByteArray> out;
        // The order is fixed, so two snapshots can be compared as lists. A test that adds files at
        // other paths has to compare those itself, as RefusedRequestsWriteNothing does with its
        // mirror file.
        for (const char *rel : {"Inbox.org", "Areas/Personal/house.org", "Projects/trip.org", "Archive.org"})
            out << read(QLatin1String(rel));
        return out;
    }

    // Waits until the index answers `expected` for a COUNT(*) statement.
    qint64 indexCount(const char *sql, qint64 expected)
    {
        // Opened read-only, next to the daemon that owns the database, so that the query cannot
        // change what it measures.
        SQLite::Database db(home->filePath(".cache/halvorn/halvorn.db").toStdString(), SQLite::OPEN_READONLY);
        QElapsedTimer timer;
        timer.start();
        // A COUNT(*) is never negative, so -1 cannot be mistaken for an answer.
        qint64 n = -1;
        // The statement runs at least once and the loop ends at the first match, so a count that
        // is already right costs no waiting. Otherwise it asks again after 30 ms, for about five
        // seconds.
        do {
            n = db.execAndGet(sql).getInt64();
            if (n == expected)
                break;
            QThread::msleep(30);
        } while (timer.elapsed() < 5000);
        // After a timeout this is the last count seen, not an error. Callers therefore pass the
        // expected number twice: once to wait for it and once to EXPECT_EQ, which then prints the
        // real count.
        return n;
    }

    // Finds one row of the listing by task id. An id that is not listed gives an empty object,
    // whose fields read as empty strings and fail the caller's comparisons.
    QJsonObject archived(const QString &taskId)
    {
        for (const QJsonValue &v : ok(QStringLiteral("list_archive")).toArray())
            if (v.toObject().value(QStringLiteral("task_id")).toString() == taskId)
                return v.toObject();
        return {};
    }
};

// One project with the details a move could damage: indented drawers, a logbook, aligned tags,
// stars inside a source block and a grandchild. The cookie [1/2] counts the direct children, Draft
// copy and Pick colours, and not Ask Ann below them. The project is the last child of "Clients",
// which is what lets a restore to the end of that heading reproduce these exact bytes.
const char clientOrg[] =
    "#+TITLE: Client work\n"
    "#+CATEGORY: clients\n"
    "* Clients\n"
    "** TODO Send invoice\n"
    "** PROJECT Website [1/2]                                          :web:\n"
    "   DEADLINE: <2030-03-01 Fri>\n"
    "   :PROPERTIES:\n"
    "   :ID:       p-web\n"
    "   :OUTCOME:  Site live\n"
    "   :END:\n"
    "   :LOGBOOK:\n"
    "   - State \"PROJECT\"    from \"TODO\"       [2029-11-01 Thu 09:00]\n"
    "   :END:\n"
    "   Notes about the site.\n"
    "\n"
    "   #+begin_src sh\n"
    "   echo '** not a heading'\n"
    "   #+end_src\n"
    "*** DONE Draft copy\n"
    "    CLOSED: [2029-12-02 Sun 11:00]\n"
    "*** NEXT Pick colours\n"
    "    Some text.\n"
    "**** TODO Ask Ann\n";

} // namespace

// Follows a single task there and back. After each direction the same change is checked in the
// files, the task list and the index, and in between in the archive listing.
TEST_F(GtdArchiveTest, ArchiveTaskMovesTheEntryToArchiveOrgWithItsArchiveProperties)
{
    start();
    const QJsonObject data = ok(QStringLiteral("archive_task"), {{"task_id", "t-sand"}}).toObject();
    EXPECT_EQ(data.value("task_id").toString(), "t-sand");
    EXPECT_TRUE(data.value("archived").toBool());
    EXPECT_EQ(data.value("archive_file").toString(), gtd("Archive.org"));
    // The project's cookie follows its children; nothing else of the file changes.
    EXPECT_EQ(read("Areas/Personal/house.org"),
              QByteArray("#+TITLE: House\n* PROJECT Paint fence [0/1]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** NEXT Buy paint\n:PROPERTIES:\n:ID: t-paint\n:END:\n"
                         "* TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:END:\n"));
    // The entry goes from level 2 to level 1 and the archive keys are added behind its own
    // properties in the same drawer. ARCHIVE_OLPATH holds the heading as it was before the move,
    // cookie [1/2] included, while house.org already says [0/1]. The restore further down must
    // find the heading although the two texts differ.
    EXPECT_EQ(normalised("Archive.org"),
              QByteArray("* DONE Sand boards\nCLOSED: [2029-12-01 Sat 10:00]\n:PROPERTIES:\n:ID: t-sand\n"
                         ":ARCHIVE_TIME: NOW\n"
                         ":ARCHIVE_FILE: ~/Documents/GTD/Areas/Personal/house.org\n"
                         ":ARCHIVE_OLPATH: Paint fence [1/2]\n"
                         ":ARCHIVE_CATEGORY: house\n"
                         ":ARCHIVE_TODO: DONE\n"
                         ":ARCHIVE_FROM: Paint fence\n"
                         ":ARCHIVE_AREA: personal\n"
                         ":ARCHIVE_BY: halvornd\n:END:\n"));
    EXPECT_TRUE(task("t-sand").isEmpty());
    for (const QJsonValue &p : ok(QStringLiteral("projects")).toArray())
        if (p.toObject().value("task_id").toString() == "p-fence") {
            // Sand boards no longer counts as a task of the project, which leaves Buy paint. The
            // title below carries the new cookie too, so the reply is built from the file as
            // rewritten.
            EXPECT_EQ(p.toObject().value("task_count").toInt(), 1);
            EXPECT_EQ(p.toObject().value("title").toString(), "Paint fence [0/1]");
        }
    EXPECT_EQ(indexCount("SELECT COUNT(*) FROM tasks WHERE task_id = 't-sand'", 0), 0);

    // The listing shows it the way the archive screen and the dashboard read it.
    const QJsonObject row = archived("t-sand");
    EXPECT_EQ(row.value("id").toString(), "t-sand");
    EXPECT_EQ(row.value("title").toString(), "Sand boards");
    EXPECT_EQ(row.value("state").toString(), "DONE");
    // The area is given twice: the id as written in ARCHIVE_AREA, and in the next field the
    // display name belonging to it.
    EXPECT_EQ(row.value("area_id").toString(), "personal");
    EXPECT_EQ(row.value("area").toString(), "Personal");
    EXPECT_EQ(row.value("project").toString(), "Paint fence");
    EXPECT_EQ(row.value("source_file").toString(), gtd("Areas/Personal/house.org"));
    EXPECT_EQ(row.value("archive_file").toString(), gtd("Archive.org"));
    EXPECT_EQ(row.value("archived_by").toString(), "halvornd");
    // Org stamps carry no time zone. "[2029-12-01 Sat 10:00]" is expected as 10:00 UTC, with
    // seconds filled in as 00.
    EXPECT_EQ(row.value("completed_at").toString(), "2029-12-01T10:00:00Z");
    // The moment of archiving is not known to the test, so just the day at the start of the stamp
    // is compared.
    EXPECT_TRUE(row.value("archived_at").toString().startsWith(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_EQ(row.value("properties").toObject().value("ARCHIVE_TODO").toString(), "DONE");

    // Restore puts it back under its project, with the archive keys gone.
    const QJsonObject restored = ok(QStringLiteral("restore_from_archive"), {{"task_id", "t-sand"}}).toObject();
    EXPECT_TRUE(restored.value("restored").toBool());
    EXPECT_EQ(restored.value("task_id").toString(), "t-sand");
    EXPECT_EQ(restored.value("file").toString(), gtd("Areas/Personal/house.org"));
    EXPECT_EQ(restored.value("line").toInt(), 10);
    EXPECT_EQ(read("Areas/Personal/house.org"),
              QByteArray("#+TITLE: House\n* PROJECT Paint fence [1/2]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** NEXT Buy paint\n:PROPERTIES:\n:ID: t-paint\n:END:\n"
                         "** DONE Sand boards\nCLOSED: [2029-12-01 Sat 10:00]\n:PROPERTIES:\n:ID: t-sand\n:END:\n"
                         "* TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:END:\n"));
    // This Archive.org had no text besides the entry, so taking the entry out leaves no bytes, not
    // even an empty line.
    EXPECT_EQ(read("Archive.org"), QByteArray());
    EXPECT_EQ(task("t-sand").value("project_id").toString(), "p-fence");
    // The project id is part of the condition because a row that came back without its parent
    // would satisfy a plain count by task id.
    EXPECT_EQ(indexCount("SELECT COUNT(*) FROM tasks WHERE task_id = 't-sand' AND project_id = 'p-fence'", 1), 1);
    EXPECT_EQ(ok(QStringLiteral("list_archive")).toArray().size(), 0);
}

// Checks that a project is moved as one block of text: levels shift together, nothing inside is
// reformatted, and the way back is an exact inverse.
TEST_F(GtdArchiveTest, ArchiveProjectMovesItsWholeSubtreeAndRestoreGivesBackTheBytes)
{
    // Written before start(), so that the daemon finds the file when it first reads the tree.
    home->writeFile("Documents/GTD/Areas/Work/client.org", clientOrg);
    start();
    ASSERT_FALSE(task("t-sand").isEmpty());
    // Ask Ann has no :ID: property, so its id is one the daemon derives, and the task list is the
    // place to learn it. It is kept for the checks after archiving and after the restore.
    QString askAnn;
    for (const QJsonValue &t : ok(QStringLiteral("tasks")).toArray())
        if (t.toObject().value("title").toString() == "Ask Ann")
            askAnn = t.toObject().value("task_id").toString();
    ASSERT_FALSE(askAnn.isEmpty());

    ok(QStringLiteral("archive_project"), {{"task_id", "p-web"}});
    // The cut runs from the Website heading to the end of the file, because no later heading of
    // level 1 or 2 ends the subtree. "Clients" and Send invoice stay untouched.
    EXPECT_EQ(read("Areas/Work/client.org"),
              QByteArray("#+TITLE: Client work\n#+CATEGORY: clients\n* Clients\n** TODO Send invoice\n"));
    // Promoted to level 1: only the leading stars change; body, drawers, block and children travel along.
    EXPECT_EQ(normalised("Archive.org"),
              QByteArray("* PROJECT Website [1/2]                                          :web:\n"
                         "   DEADLINE: <2030-03-01 Fri>\n"
                         "   :PROPERTIES:\n"
                         "   :ID:       p-web\n"
                         "   :OUTCOME:  Site live\n"
                         "   :ARCHIVE_TIME: NOW\n"
                         "   :ARCHIVE_FILE: ~/Documents/GTD/Areas/Work/client.org\n"
                         "   :ARCHIVE_OLPATH: Clients\n"
                         "   :ARCHIVE_CATEGORY: clients\n"
                         "   :ARCHIVE_TODO: PROJECT\n"
                         "   :ARCHIVE_FROM: client\n"
                         "   :ARCHIVE_AREA: work\n"
                         "   :ARCHIVE_BY: halvornd\n"
                         "   :END:\n"
                         "   :LOGBOOK:\n"
                         "   - State \"PROJECT\"    from \"TODO\"       [2029-11-01 Thu 09:00]\n"
                         "   :END:\n"
                         "   Notes about the site.\n"
                         "\n"
                         "   #+begin_src sh\n"
                         "   echo '** not a heading'\n"
                         "   #+end_src\n"
                         "** DONE Draft copy\n"
                         "    CLOSED: [2029-12-02 Sun 11:00]\n"
                         "** NEXT Pick colours\n"
                         "    Some text.\n"
                         "*** TODO Ask Ann\n"));
    EXPECT_TRUE(task("p-web").isEmpty());
    // The grandchild has to leave the task list with its project; it now lies in Archive.org,
    // whose entries are not tasks.
    EXPECT_TRUE(task(askAnn).isEmpty());
    // Send invoice is the one row left. "Clients" has no keyword and is not counted as a task.
    EXPECT_EQ(indexCount("SELECT COUNT(*) FROM tasks WHERE file LIKE '%/client.org'", 1), 1);
    const QJsonArray list = ok(QStringLiteral("archived")).toArray();
    ASSERT_EQ(list.size(), 1); // its tasks travel inside the entry
    EXPECT_EQ(list.at(0).toObject().value("state").toString(), "PROJECT");
    EXPECT_EQ(list.at(0).toObject().value("area").toString(), "Work");
    EXPECT_EQ(list.at(0).toObject().value("tags").toArray(), QJsonArray{"web"});

    // Back under "Clients" as its last child: the file is as it was, byte for byte.
    const QJsonObject restored = ok(QStringLiteral("restore_from_archive"), {{"task_id", "p-web"}}).toObject();
    EXPECT_EQ(restored.value("line").toInt(), 5);
    EXPECT_EQ(read("Areas/Work/client.org"), QByteArray(clientOrg));
    EXPECT_EQ(read("Archive.org"), QByteArray());
    // The id derived before the move is valid again after the restore. The project is p-web
    // although the direct parent is Pick colours, so the lookup climbs past plain tasks to the
    // nearest project.
    EXPECT_EQ(task(askAnn).value("project_id").toString(), "p-web");
    // Send invoice, Website, Draft copy, Pick colours and Ask Ann make five rows.
    EXPECT_EQ(indexCount("SELECT COUNT(*) FROM tasks WHERE file LIKE '%/client.org'", 5), 5);
}

// Appends three entries from the inbox, a project file and an area file to one archive, which
// shows how the archive keys vary with the source and that a later entry leaves earlier ones
// intact.
TEST_F(GtdArchiveTest, ArchiveTakesEntriesOneAfterAnotherFromAnyFile)
{
    home->writeFile("Documents/GTD/Areas/Personal/errands.org", "* DONE Post letter\n* TODO Buy stamps\n");
    start();
    QString letter;
    for (const QJsonValue &t : ok(QStringLiteral("tasks")).toArray())
        if (t.toObject().value("title").toString() == "Post letter")
            letter = t.toObject().value("task_id").toString();
    // Derived ids begin with "h-". Were this a written id, the test would not show that archiving
    // writes the derived one into the entry.
    ASSERT_TRUE(letter.startsWith("h-"));

    for (const QString &id : {QStringLiteral("t-milk"), QStringLiteral("t-hotel"), letter}) {
        const QJsonObject data = ok(QStringLiteral("archive"), {{"task_id", id}}).toObject();
        EXPECT_EQ(data.value("task_id").toString(), id);
    }
    EXPECT_EQ(read("Inbox.org"),
              QByteArray("#+TITLE: Inbox\n* Plain note\n"
                         "* NEXT Call Ann                                                      :phone:\n"
                         "SCHEDULED: <2030-01-10 Thu>\n:PROPERTIES:\n:ID: t-call\n:END:\n"));
    // Plan trip had no cookie, and losing its child must not give it one.
    EXPECT_EQ(read("Projects/trip.org"), QByteArray("* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:END:\n"));
    EXPECT_EQ(read("Areas/Personal/errands.org"), QByteArray("* TODO Buy stamps\n"));
    // In request order; an open task keeps its keyword; a DONE entry without CLOSED gets one;
    // a derived id is written so that the id the client holds stays valid.
    EXPECT_EQ(normalised("Archive.org", letter),
              QByteArray("* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:ARCHIVE_TIME: NOW\n"
                         ":ARCHIVE_FILE: ~/Documents/GTD/Inbox.org\n:ARCHIVE_CATEGORY: Inbox\n:ARCHIVE_TODO: TODO\n"
                         ":ARCHIVE_FROM: Inbox\n:ARCHIVE_BY: halvornd\n:END:\n"
                         "* TODO Book hotel\nDEADLINE: <2030-02-01 Fri>\n:PROPERTIES:\n:ID: t-hotel\n:ARCHIVE_TIME: NOW\n"
                         ":ARCHIVE_FILE: ~/Documents/GTD/Projects/trip.org\n:ARCHIVE_OLPATH: Plan trip\n"
                         ":ARCHIVE_CATEGORY: trip\n:ARCHIVE_TODO: TODO\n:ARCHIVE_FROM: Plan trip\n:ARCHIVE_BY: halvornd\n:END:\n"
                         "* DONE Post letter\nCLOSED: [NOW]\n:PROPERTIES:\n:ID: ID\n:ARCHIVE_TIME: NOW\n"
                         ":ARCHIVE_FILE: ~/Documents/GTD/Areas/Personal/errands.org\n:ARCHIVE_CATEGORY: errands\n"
                         ":ARCHIVE_TODO: DONE\n:ARCHIVE_FROM: errands\n:ARCHIVE_AREA: personal\n:ARCHIVE_BY: halvornd\n:END:\n"));
    const QJsonArray list = ok(QStringLiteral("list_archive")).toArray();
    QStringList ids;
    for (const QJsonValue &v : list)
        ids << v.toObject().value("task_id").toString();
    // The three entries may share one ARCHIVE_TIME, which is exact to the minute, so their order
    // in the listing is not fixed here. After sorting, the "h-" id comes before "t-hotel" and
    // "t-milk".
    ids.sort();
    EXPECT_EQ(ids, (QStringList{letter, "t-hotel", "t-milk"}));
    EXPECT_EQ(list, ok(QStringLiteral("archived")).toArray());
    // Archived already: not found, nothing written.
    const QList<QByteArray> before = allFiles();
    EXPECT_EQ(code(QStringLiteral("archive"), {{"task_id", "t-milk"}}), "not_found");
    EXPECT_EQ(allFiles(), before);
    // The restored letter comes back with its id, to its file's top level.
    EXPECT_EQ(ok(QStringLiteral("restore_from_archive"), {{"task_id", letter}}).toObject().value("file").toString(),
              gtd("Areas/Personal/errands.org"));
    // Post letter was first in its file and returns as the last top-level entry: the archive keys
    // record where it belonged, not its position among its siblings. The CLOSED stamp and the id
    // added while archiving stay.
    EXPECT_EQ(readNormalised("Areas/Personal/errands.org", letter),
              QByteArray("* TODO Buy stamps\n* DONE Post letter\nCLOSED: [NOW]\n:PROPERTIES:\n:ID: ID\n:END:\n"));
    EXPECT_EQ(task(letter).value("state").toString(), "DONE");
}

// The order of choice is the recorded heading, then the top level of the recorded file, then a
// project with the recorded title, then the inbox. Each entry below lacks what the steps before
// its own destination need.
TEST_F(GtdArchiveTest, RestoreChoosesTheFirstDestinationThatExists)
{
    home->writeFile("Documents/GTD/Archive.org",
                    "#+TITLE: Archive\n"
                    // Its outline heading is gone: top level of its file.
                    "* DONE Old chore\n:PROPERTIES:\n:ID: a-file\n:ARCHIVE_FILE: ~/Documents/GTD/Areas/Personal/house.org\n"
                    ":ARCHIVE_OLPATH: Gone heading\n:ARCHIVE_FROM: Gone heading\n:END:\n"
                    // Its file is gone: the open project of that title.
                    "* NEXT Pack bags\n:PROPERTIES:\n:ID: a-project\n:ARCHIVE_FILE: ~/Documents/GTD/Projects/old.org\n"
                    ":ARCHIVE_FROM: Plan trip\n:ARCHIVE_AREA: personal\n:END:\n"
                    // Written by Tarsel: no id, only the project's name.
                    "* DONE Pay rent\nCLOSED: [2024-05-01 Wed 14:30]\n:PROPERTIES:\n:ARCHIVE_FROM: Paint fence\n:END:\n"
                    // A path outside the roots is never written: the inbox.
                    "* TODO Escape\n:PROPERTIES:\n:ID: a-escape\n:ARCHIVE_FILE: ~/Documents/GTD/../outside.org\n"
                    ":ARCHIVE_AREA: work\n:END:\n"
                    // Nothing known: the inbox.
                    "* SOMEDAY Learn piano\n** TODO Find teacher\n");
    // The file that "../outside.org" leads to really exists. Without it, the entry might reach the
    // inbox merely because its file is missing, and the check of the roots would go untested.
    home->writeFile("Documents/outside.org", "* Outside\n");
    start();
    // Pay rent and Learn piano have no :ID:, so their derived ids are taken from the listing by
    // title.
    QString rent, piano;
    for (const QJsonValue &v : ok(QStringLiteral("list_archive")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value("title").toString() == "Pay rent")
            rent = o.value("task_id").toString();
        if (o.value("title").toString() == "Learn piano")
            piano = o.value("task_id").toString();
    }
    ASSERT_FALSE(rent.isEmpty());
    ASSERT_FALSE(piano.isEmpty());

    struct Case
    {
        QString id;
        QString file;
    };
    // The restores run in this order on one Archive.org. Learn piano comes last, after four
    // entries above it have been removed, so a derived id must not depend on the line where the
    // entry stands.
    const QList<Case> cases{{"a-file", "Areas/Personal/house.org"}, {"a-project", "Projects/trip.org"},
                            {rent, "Areas/Personal/house.org"}, {"a-escape", "Inbox.org"}, {piano, "Inbox.org"}};
    for (const Case &c : cases) {
        const QJsonObject data = ok(QStringLiteral("restore_from_archive"), {{"task_id", c.id}}).toObject();
        EXPECT_TRUE(data.value("restored").toBool()) << c.id.toStdString();
        EXPECT_EQ(data.value("file").toString(), gtd(c.file)) << c.id.toStdString();
        // Asks the task list as well, which shows that the id used for the request still names the
        // task at its new place.
        EXPECT_EQ(task(c.id).value("file").toString(), gtd(c.file)) << c.id.toStdString();
    }
    EXPECT_EQ(read("Archive.org"), QByteArray("#+TITLE: Archive\n"));
    EXPECT_EQ(home->readFile("Documents/outside.org"), QByteArray("* Outside\n"));
    // The cookie goes from [1/2] to [2/3] because Pay rent arrives as a finished child. Old chore
    // lands at the top level and does not count. Pay rent also gets its derived id written, in the
    // drawer that held its archive key.
    EXPECT_EQ(read("Areas/Personal/house.org"),
              QByteArray("#+TITLE: House\n* PROJECT Paint fence [2/3]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** NEXT Buy paint\n:PROPERTIES:\n:ID: t-paint\n:END:\n"
                         "** DONE Sand boards\nCLOSED: [2029-12-01 Sat 10:00]\n:PROPERTIES:\n:ID: t-sand\n:END:\n"
                         "** DONE Pay rent\nCLOSED: [2024-05-01 Wed 14:30]\n:PROPERTIES:\n:ID: " + rent.toUtf8() + "\n:END:\n"
                         "* TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:END:\n"
                         "* DONE Old chore\n:PROPERTIES:\n:ID: a-file\n:END:\n"));
    // Pack bags drops to level 2 below the project found by its title. Its archived area is not
    // carried over as a property, unlike that of the entry restored to the inbox below.
    EXPECT_EQ(read("Projects/trip.org"),
              QByteArray("* PROJECT Plan trip\n:PROPERTIES:\n:ID: p-trip\n:END:\n"
                         "** TODO Book hotel\nDEADLINE: <2030-02-01 Fri>\n:PROPERTIES:\n:ID: t-hotel\n:END:\n"
                         "** NEXT Pack bags\n:PROPERTIES:\n:ID: a-project\n:END:\n"));
    // In the inbox the area is kept as a property, since the inbox does not imply one.
    EXPECT_TRUE(read("Inbox.org").endsWith(
        "* TODO Escape\n:PROPERTIES:\n:ID: a-escape\n:AREA: work\n:END:\n"
        "* SOMEDAY Learn piano\n:PROPERTIES:\n:ID: " + piano.toUtf8() + "\n:END:\n** TODO Find teacher\n"));
    // Shows that the :AREA: property written on restore is read back as the task's area.
    EXPECT_EQ(task("a-escape").value("area_id").toString(), "work");
}

// The four entries differ in which archive keys they carry. From this the listing has to work out
// a date, an origin and an area, with defined values where nothing is known.
TEST_F(GtdArchiveTest, ListingReadsEveryKindOfArchivedEntry)
{
    home->writeFile("Documents/GTD/Archive.org",
                    "#+TITLE: Archive\n"
                    "* DONE Pay rent\nCLOSED: [2024-05-01 Wed 14:30]\n:PROPERTIES:\n:ARCHIVE_FROM: Home\n:END:\n"
                    "* DONE Org archived :bills:\nCLOSED: [2024-04-30 Tue 18:02]\n:PROPERTIES:\n"
                    ":ARCHIVE_TIME: 2024-05-03 Fri 09:00\n:ARCHIVE_FILE: Areas/Work/old.org\n:AREA: work\n:END:\n"
                    "** TODO Child stays inside\n"
                    "* CANCELLED Undated\n"
                    "* PROJECT Ours\n:PROPERTIES:\n:ID: a-ours\n:ARCHIVE_TIME: 2024-05-02 Thu 08:15\n"
                    ":ARCHIVE_AREA: unknown-area\n:ARCHIVE_BY: halvornd\n:END:\n");
    home->writeFile("Documents/GTD/ArchiveDeleted.org", "* TODO Deleted\n");
    start();
    const QJsonArray list = ok(QStringLiteral("list_archive")).toArray();
    // Four top-level entries. The child stays part of its parent, and ArchiveDeleted.org is not
    // read as an archive despite its similar name.
    ASSERT_EQ(list.size(), 4);
    // The sort dates are 3 May and 2 May from ARCHIVE_TIME, then 1 May, which Pay rent takes from
    // CLOSED because it has no archive stamp.
    QStringList titles;
    for (const QJsonValue &v : list)
        titles << v.toObject().value("title").toString();
    // Newest first, undated last.
    EXPECT_EQ(titles, (QStringList{"Org archived", "Ours", "Pay rent", "Undated"}));

    const QJsonObject org = list.at(0).toObject();
    // ARCHIVE_TIME wins over CLOSED when both exist: 3 May here, while 30 April appears as the
    // completion date.
    EXPECT_EQ(org.value("archived_at").toString(), "2024-05-03T09:00:00Z");
    // An ARCHIVE_TIME without ARCHIVE_BY is attributed to "org".
    EXPECT_EQ(org.value("archived_by").toString(), "org");
    EXPECT_EQ(org.value("completed_at").toString(), "2024-04-30T18:02:00Z");
    EXPECT_EQ(org.value("source_file").toString(), gtd("Areas/Work/old.org")); // relative to the archive's folder
    // This entry has no ARCHIVE_AREA, so its ordinary :AREA: property supplies the area.
    EXPECT_EQ(org.value("area_id").toString(), "work");
    EXPECT_EQ(org.value("area").toString(), "Work");
    // The title line and the five lines of Pay rent come first. The line refers to the file and
    // not to the position in the sorted listing.
    EXPECT_EQ(org.value("line").toInt(), 7);
    EXPECT_EQ(org.value("tags").toArray(), QJsonArray{"bills"});

    const QJsonObject ours = list.at(1).toObject();
    EXPECT_EQ(ours.value("task_id").toString(), "a-ours");
    EXPECT_EQ(ours.value("state").toString(), "PROJECT");
    // An area id without a known display name is shown as the id itself.
    EXPECT_EQ(ours.value("area").toString(), "unknown-area");
    // Without a CLOSED stamp the completion date is null, whereas a missing archive date is an
    // empty string, as the undated entry shows. Clients see two different kinds of "none".
    EXPECT_TRUE(ours.value("completed_at").isNull());

    const QJsonObject tarsel = list.at(2).toObject();
    EXPECT_TRUE(tarsel.value("task_id").toString().startsWith("h-"));
    EXPECT_EQ(tarsel.value("id").toString(), tarsel.value("task_id").toString());
    EXPECT_EQ(tarsel.value("archived_at").toString(), "2024-05-01T14:30:00Z");
    // Recognised by ARCHIVE_FROM standing without ARCHIVE_TIME and ARCHIVE_BY. An entry with no
    // archive keys whatever, like the last one, gets an empty name.
    EXPECT_EQ(tarsel.value("archived_by").toString(), "tarsel");
    EXPECT_EQ(tarsel.value("project").toString(), "Home");
    EXPECT_EQ(tarsel.value("source_file").toString(), "");
    EXPECT_EQ(tarsel.value("properties").toObject(), (QJsonObject{{"ARCHIVE_FROM", "Home"}}));

    const QJsonObject undated = list.at(3).toObject();
    EXPECT_EQ(undated.value("archived_at").toString(), "");
    EXPECT_EQ(undated.value("archived_by").toString(), "");
    EXPECT_EQ(undated.value("state").toString(), "CANCELLED");
    // Ids are stable between two listings.
    EXPECT_EQ(ok(QStringLiteral("archived")).toArray(), list);
}

// Runs through the ways a request can be turned down, and checks the error code of each as well as
// the unchanged files afterwards.
TEST_F(GtdArchiveTest, RefusedRequestsWriteNothing)
{
    home->writeFile("Documents/GTD/Reminders/Groceries.org",
                    "#+TITLE: Groceries\n#+HALVORN_MIRROR: reminders\n* PROJECT Groceries\n:PROPERTIES:\n:ID: rl-1\n:END:\n"
                    "** TODO Oat milk\n:PROPERTIES:\n:ID: rm-1\n:END:\n");
    // This mirror lies outside the Reminders folder and is refused all the same, so the marker
    // line decides and not the location.
    home->writeFile("Documents/GTD/Lists/shared.org",
                    "#+HALVORN_MIRROR: reminders\n* TODO Marked mirror\n:PROPERTIES:\n:ID: rm-2\n:END:\n");
    start();
    // Taken after start(), so anything written during start-up is already part of the snapshot.
    const QList<QByteArray> before = allFiles();
    const QByteArray mirror = read("Reminders/Groceries.org");
    struct Case
    {
        QString cmd;
        QJsonObject params;
        QString code;
    };
    // An absent task_id is "missing_param", an array is "invalid_param", and an empty string is a
    // well-formed id that matches nothing, hence "not_found". Restoring t-milk is "not_found" too:
    // the task exists, but in the inbox and not in the archive.
    const QList<Case> cases{
        {"archive", {{"task_id", "no-such-id"}}, "not_found"},
        {"archive_task", {{"task_id", ""}}, "not_found"},
        {"archive_project", {}, "missing_param"},
        {"archive", {{"task_id", QJsonArray{"t-milk"}}}, "invalid_param"},
        {"archive", {{"task_id", "rm-1"}}, "unsupported"},
        {"archive_project", {{"task_id", "rl-1"}}, "unsupported"},
        {"archive_task", {{"task_id", "rm-2"}}, "unsupported"},
        {"restore_from_archive", {{"task_id", ""}}, "not_found"},
        {"restore_from_archive", {{"task_id", "t-milk"}}, "not_found"},
        {"restore_from_archive", {}, "missing_param"},
    };
    for (const Case &c : cases) {
        const QJsonObject r = reply(c.cmd, c.params);
        EXPECT_FALSE(r.value("success").toBool()) << c.cmd.toStdString();
        EXPECT_TRUE(r.value("data").isNull()) << c.cmd.toStdString();
        EXPECT_EQ(r.value("code").toString(), c.code) << c.cmd.toStdString();
    }
    EXPECT_EQ(reply("archive", {{"task_id", "rm-1"}}).value("error").toString(), "Mirrored reminders cannot be archived");
    EXPECT_EQ(allFiles(), before);
    EXPECT_EQ(read("Reminders/Groceries.org"), mirror);
    EXPECT_FALSE(task("rm-1").isEmpty());
}

// The daemon's copy in memory is out of date for both files when the request comes in. The result
// must be built from what is on disk then, or the edits would be overwritten.
TEST_F(GtdArchiveTest, ChangesMadeBehindTheDaemonsBackAreKept)
{
    start(); // without a watcher: the daemon learns of these edits only when it writes
    // Two different edits: one adds a body line to the entry about to move, which has to travel
    // along, and one renames a neighbour, which has to stay in the source.
    home->writeFile("Documents/GTD/Areas/Personal/house.org",
                    read("Areas/Personal/house.org")
                        .replace("** NEXT Buy paint\n:PROPERTIES:\n:ID: t-paint\n:END:\n",
                                 "** NEXT Buy paint\n:PROPERTIES:\n:ID: t-paint\n:END:\nWhite, two litres.\n")
                        .replace("* TODO Fix door", "* TODO Fix the door"));
    home->writeFile("Documents/GTD/Archive.org", "* DONE Typed into the archive\n");
    ok(QStringLiteral("archive"), {{"task_id", "t-paint"}});
    // The open task leaves and the finished one remains, so [1/2] becomes [1/1].
    EXPECT_EQ(read("Areas/Personal/house.org"),
              QByteArray("#+TITLE: House\n* PROJECT Paint fence [1/1]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** DONE Sand boards\nCLOSED: [2029-12-01 Sat 10:00]\n:PROPERTIES:\n:ID: t-sand\n:END:\n"
                         "* TODO Fix the door\n:PROPERTIES:\n:ID: t-door\n:END:\n"));
    // Checked at both ends: the entry typed by hand stays first, and the new body line ends up
    // behind the extended drawer.
    const QByteArray archive = normalised("Archive.org");
    EXPECT_TRUE(archive.startsWith("* DONE Typed into the archive\n* NEXT Buy paint\n:PROPERTIES:\n:ID: t-paint\n"));
    EXPECT_TRUE(archive.endsWith(":ARCHIVE_BY: halvornd\n:END:\nWhite, two litres.\n"));
    EXPECT_EQ(archive.count("Buy paint"), 1);
}

// Moves an entry from a CRLF file into an LF file and back. Lines that are written adopt the
// ending of the file they go to, and an entry without a final line break must not merge with its
// neighbour.
TEST_F(GtdArchiveTest, LineEndingsOfBothFilesAreKept)
{
    // CRLF and no final line break in the source; LF in Archive.org.
    home->writeFile("Documents/GTD/Areas/Personal/crlf.org", "#+TITLE: Windows\r\n* TODO One\r\n* TODO Two\r\nbody");
    home->writeFile("Documents/GTD/Archive.org", "* DONE Earlier");
    start();
    QString two;
    for (const QJsonValue &t : ok(QStringLiteral("tasks")).toArray())
        if (t.toObject().value("title").toString() == "Two")
            two = t.toObject().value("task_id").toString();
    ASSERT_FALSE(two.isEmpty());
    ok(QStringLiteral("archive"), {{"task_id", two}});
    EXPECT_EQ(read("Areas/Personal/crlf.org"), QByteArray("#+TITLE: Windows\r\n* TODO One\r\n"));
    // Archive.org gets a line break before the entry; the entry keeps its own ending.
    EXPECT_EQ(normalised("Archive.org", two),
              QByteArray("* DONE Earlier\n* TODO Two\n:PROPERTIES:\n:ID: ID\n:ARCHIVE_TIME: NOW\n"
                         ":ARCHIVE_FILE: ~/Documents/GTD/Areas/Personal/crlf.org\n:ARCHIVE_CATEGORY: crlf\n"
                         ":ARCHIVE_TODO: TODO\n:ARCHIVE_FROM: crlf\n:ARCHIVE_AREA: personal\n:ARCHIVE_BY: halvornd\n"
                         ":END:\nbody"));
    ok(QStringLiteral("restore_from_archive"), {{"task_id", two}});
    // The whole entry is back in CRLF, including the drawer lines first written with LF in the
    // archive. The body now ends with a line break that the original file did not have.
    EXPECT_EQ(read("Areas/Personal/crlf.org"),
              ("#+TITLE: Windows\r\n* TODO One\r\n* TODO Two\r\n:PROPERTIES:\r\n:ID: " + two.toUtf8()
               + "\r\n:END:\r\nbody\r\n"));
    // The line break added to separate the two entries remains after the second one has left.
    EXPECT_EQ(read("Archive.org"), QByteArray("* DONE Earlier\n"));
}

// The daemon's own objects in this process, to edit the source file exactly
// between the write of Archive.org and the write of the source.
TEST(GtdArchiveRaceTest, AnEditBetweenTheTwoWritesIsNeitherLostNorDuplicated)
{
    // Set before the store is created, because these tests run the daemon's classes in the test
    // process and the stamps follow its time zone.
    qputenv("TZ", "UTC");
    TempHome home;
    const QByteArray house = "* PROJECT Paint fence [0/2]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                             "** NEXT Buy paint\n:PROPERTIES:\n:ID: t-paint\n:END:\n"
                             "** TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:END:\n";
    ASSERT_TRUE(home.writeFile("GTD/house.org", house));
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath("GTD")});
    GtdStore store(settings);
    // The store has to know the tasks before archive() can look up an id in it.
    store.scanAll();
    GtdArchive archive(store);
    // Counts how often Archive.org was written during one archive() call, which tells a single
    // pass from a repeated one.
    int calls = 0;
    auto editOnce = [&](const QByteArray &from, const QByteArray &to) {
        calls = 0;
        // The two texts are captured by value because they are parameters of editOnce and would be
        // gone when the hook runs. The counter and the home directory outlive the hook's use and
        // are captured by reference.
        archive.writer().afterDestinationWritten = [&, from, to] {
            // The edit happens on the first pass alone, so that a repeated pass finds a quiet file
            // and can finish. The second edit below would otherwise add its line again, since its
            // replacement contains the text it searches for.
            if (calls++ == 0)
                home.writeFile("GTD/house.org", home.readFile("GTD/house.org").replace(from, to));
        };
    };

    // Another entry was edited: the archived one still leaves its file, the edit stays.
    editOnce("Fix door", "Fix the door");
    archive.archive(Params(QJsonObject{{"task_id", "t-paint"}}));
    // The cookie goes from [0/2] to [0/1], computed on the edited text, and the new title of the
    // other task is still there.
    EXPECT_EQ(home.readFile("GTD/house.org"),
              QByteArray("* PROJECT Paint fence [0/1]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"
                         "** TODO Fix the door\n:PROPERTIES:\n:ID: t-door\n:END:\n"));
    EXPECT_EQ(home.readFile("GTD/Archive.org").count("* NEXT Buy paint\n"), 1);

    // The archived entry itself was edited: its stale copy is taken out of
    // Archive.org again and the entry is archived as it is now.
    editOnce(":ID: t-door\n:END:\n", ":ID: t-door\n:END:\nOil the hinges.\n");
    archive.archive(Params(QJsonObject{{"task_id", "t-door"}}));
    // The first pass wrote the entry without its new line and found the source changed; the second
    // wrote it as edited. A count of 1 would mean that the edit went unnoticed.
    EXPECT_EQ(calls, 2);
    // With its last child gone the project keeps a cookie, now [0/0].
    EXPECT_EQ(home.readFile("GTD/house.org"), QByteArray("* PROJECT Paint fence [0/0]\n:PROPERTIES:\n:ID: p-fence\n:END:\n"));
    const QByteArray archived = home.readFile("GTD/Archive.org");
    // One copy shows that the stale text was withdrawn. The next check shows that the withdrawal
    // spared the entry archived before it.
    EXPECT_EQ(archived.count("Fix the door"), 1);
    EXPECT_EQ(archived.count("Buy paint"), 1);
    EXPECT_TRUE(archived.endsWith(":ARCHIVE_BY: halvornd\n:END:\nOil the hinges.\n"));
    // The store's model must drop the task as well, since the files alone would not show a stale
    // model.
    EXPECT_TRUE(store.model()->find(QStringLiteral("t-door")) == std::nullopt);
}

// Archive.org is written first, so a source that then refuses the second write would leave the
// entry in both files. The copy in the archive has to be withdrawn and the failure reported.
TEST(GtdArchiveRaceTest, ASourceThatCannotBeWrittenKeepsTheEntryInOnePlace)
{
    qputenv("TZ", "UTC");
    TempHome home;
    const QByteArray house = "* TODO Fix door\n:PROPERTIES:\n:ID: t-door\n:END:\n";
    ASSERT_TRUE(home.writeFile("GTD/house.org", house));
    ASSERT_TRUE(home.writeFile("GTD/Archive.org", "* DONE Earlier\n"));
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath("GTD")});
    // With this set, a lock file named ".#" plus the file name, lying next to the source, stops
    // the write.
    settings.respectEditorLocks = true;
    GtdStore store(settings);
    store.scanAll();
    GtdArchive archive(store);
    // An editor opens the source right after Archive.org was written.
    archive.writer().afterDestinationWritten = [&] { home.writeFile("GTD/.#house.org", "user@host.1234"); };
    try {
        archive.archive(Params(QJsonObject{{"task_id", "t-door"}}));
        // Reached only if archive() returns normally. It records a failure without ending the
        // test, so the two file checks below still run and show what was written.
        ADD_FAILURE() << "archived although the source is locked";
    } catch (const RequestError &e) {
        EXPECT_EQ(e.code(), "conflict");
    }
    EXPECT_EQ(home.readFile("GTD/house.org"), house);
    // The earlier entry is kept and the new one is gone, so the archive is back to its bytes from
    // before the request.
    EXPECT_EQ(home.readFile("GTD/Archive.org"), QByteArray("* DONE Earlier\n"));
}

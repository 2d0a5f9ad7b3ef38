/*
 * Runs GTDStore against org files in a temporary home, mostly with a real halvornd or
 * halvorn-bridge process, and checks both what the store shows and what it writes back. A typical
 * test writes its files, calls startDaemon() to have them scanned into the index, opens that index
 * with HalvornDB, builds the store on it and waits for it to settle before looking. Giving
 * HalvornDB a path with no file behind it forces the store onto its other sources. Files normally
 * come before the daemon, because startDaemon() turns the file watcher off unless told otherwise.
 */
#include "../LogCapture.h"
#include "../TimeZoneScope.h"
#include "StoreWait.h"
#include "data/sections/GTDFileMonitor.h"
#include "data/sections/GTDStore.h"
#include "data/sections/HalvornDB.h"
#include "platform/Defaults.h"
#include "support/DaemonUnderTest.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Sorting takes the order out of a comparison, so tests that care about order have to look at the
// list itself. Duplicates stay, and an entry listed twice still makes a test fail.
QStringList sortedTitles(const QList<GTDTask> &tasks)
{
    QStringList list;
    for (const GTDTask &task : tasks)
        list << task.title;
    list.sort();
    return list;
}

// Both entries belong to the inbox because of the file they are in, and Buy stamps is a next
// action as well, so it is expected in two sections.
const char inbox[] = "* TODO Call dentist :phone:\n"
                     "* NEXT Buy stamps\n";
const char garden[] = "* PROJECT Garden\n"
                      "* NEXT Dig bed\n"
                      "  DEADLINE: <2020-03-01 Sun>\n"
                      "* WAITING Seeds from Ann\n"
                      "* SOMEDAY Greenhouse\n"
                      "* TODO Rake leaves\n"
                      "* DONE Order soil\n"
                      "  CLOSED: [2024-04-01 Mon 10:00]\n";

// Fixes the time zone, because deadlines and CLOSED stamps are read as local dates, and gives each
// test its own home and fresh Defaults.
class GTDStoreTest : public ::testing::Test
{
protected:
    TimeZoneScope zone{"Europe/Copenhagen"};
    TempHome home;

    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }

    QString indexPath() const { return home.cacheDir() + QStringLiteral("/halvorn.db"); }
    QString gtd(const QString &relative) const { return home.filePath(QStringLiteral("Documents/GTD/") + relative); }

    // Returns only after the scan has reached the disk, so a HalvornDB opened afterwards finds a
    // filled index. The checks are EXPECT and not ASSERT because gtest's ASSERT macros need a
    // function returning void; after a failure the caller still gets the daemon. Keep the returned
    // pointer for as long as the daemon is needed.
    std::unique_ptr<DaemonUnderTest> startDaemon(const QStringList &args = {QStringLiteral("--no-watch")})
    {
        auto daemon = DaemonUnderTest::halvornd(home, args);
        EXPECT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        // Answers once its first scan stands in the index.
        const QJsonObject reply = daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "metrics"}});
        EXPECT_TRUE(reply.value(QStringLiteral("success")).toBool());
        // The index is written after the scan, then the metrics file.
        const QString metricsFile = home.cacheDir() + QStringLiteral("/gtd.json");
        // Polls for up to 500 times 10 ms, or 5 seconds. A gtd.json already in place would end the
        // wait at once, so a test must not write one before calling this.
        for (int i = 0; i < 500 && !QFile::exists(metricsFile); ++i)
            QThread::msleep(10);
        EXPECT_TRUE(QFile::exists(metricsFile));
        return daemon;
    }

    // Holds plain copies of what a store shows, so it can be compared after the store and its
    // daemon are gone.
    struct Picture
    {
        QList<QStringList> sections;   // in SectionTypes::all() order
        QStringList done;
        GTDMetrics metrics;
    };
    static Picture picture(const GTDStore &store)
    {
        Picture p;
        for (SectionType section : SectionTypes::all())
            p.sections << sortedTitles(store.tasks(section));
        p.done = sortedTitles(store.doneTasks());
        p.metrics = store.metrics();
        return p;
    }
};

TEST_F(GTDStoreTest, SectionsFromTheIndexAndTheSameFromTheOrgFiles)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/Garden.org"), garden));
    // Declared outside the block because it is compared with the second store's picture once the
    // first store has been destroyed.
    Picture fromIndex;
    {
        auto daemon = startDaemon();
        HalvornDB db(indexPath());
        GTDStore store(&db);
        ASSERT_TRUE(StoreWait::settled(store));
        fromIndex = picture(store);
        EXPECT_EQ(store.gtdDirectory(), home.filePath(QStringLiteral("Documents/GTD")));
        ASSERT_FALSE(store.nextTasks().isEmpty());
        EXPECT_EQ(store.nextTasks().first().title, QStringLiteral("Dig bed"));   // dated first
        // Stopped before the second half, so the store without an index cannot get its entries
        // from a running halvornd.
        ASSERT_EQ(daemon->stop(), 0);
    }
    const QList<QStringList> expected{
        {"Dig bed"},                    // Overdue
        {"Buy stamps", "Call dentist"}, // Inbox
        {"Buy stamps", "Dig bed"},      // Next Actions
        {"Garden"},                     // Projects
        {"Seeds from Ann"},             // Waiting For
        {"Greenhouse"},                 // Someday/Maybe
    };
    EXPECT_EQ(fromIndex.sections, expected);
    EXPECT_EQ(fromIndex.done, QStringList{"Order soil"});
    // The two files hold eight entries, two in the inbox and six in Garden.org. The finished Order
    // soil is not counted, which leaves 7.
    EXPECT_EQ(fromIndex.metrics.total, 7);
    EXPECT_EQ(fromIndex.metrics.next, 2);
    // Call dentist and Rake leaves. Buy stamps and Dig bed are counted under next instead.
    EXPECT_EQ(fromIndex.metrics.todo, 2);
    EXPECT_EQ(fromIndex.metrics.waiting, 1);
    EXPECT_EQ(fromIndex.metrics.someday, 1);
    EXPECT_EQ(fromIndex.metrics.projects, 1);
    EXPECT_EQ(fromIndex.metrics.overdue, 1);
    EXPECT_EQ(fromIndex.metrics.inbox, 2);

    // Without an index: halvornd's metrics file and the store's own scan.
    ASSERT_TRUE(QFile::exists(home.cacheDir() + QStringLiteral("/gtd.json")));
    HalvornDB missing(home.filePath(QStringLiteral("no-index.db")));
    GTDStore store(&missing);
    ASSERT_TRUE(StoreWait::settled(store));
    const Picture fromFiles = picture(store);
    EXPECT_EQ(fromFiles.sections, expected);
    EXPECT_EQ(fromFiles.done, QStringList{"Order soil"});
    // The time stamp and the reminder count are taken over from the other side, so the comparison
    // covers only the counts that come from the org files.
    GTDMetrics counts = fromFiles.metrics;
    counts.updatedAt = fromIndex.metrics.updatedAt;
    counts.reminders = fromIndex.metrics.reminders;
    EXPECT_EQ(counts, fromIndex.metrics);
    ASSERT_FALSE(store.doneTasks().isEmpty());
    EXPECT_EQ(store.doneTasks().first().project, QStringLiteral("Garden"));
}

// While halvornd answers, the panel's sections are made from the task list
// every screen shares, not from the index: with no index to read they are
// still halvornd's entries (with its ids), the same entries in the same order
// as the index's queries give: the limits of 15 and 20, dates, titles and
// CLOSED stamps deciding the order.
TEST_F(GTDStoreTest, SectionsComeFromTheSharedTaskListAsTheIndexGivesThem)
{
    QByteArray many;
    for (int i = 0; i < 20; ++i) {
        // A different day for each i (ties have no order in the index).
        const QByteArray day = QByteArray::number(1 + (i * 7) % 23).rightJustified(2, '0');
        // i divisible by 3 gets a deadline, the other entries a scheduled date: 7 of the 20 have a
        // deadline, all in 2020, and so are overdue as well as next.
        many += "* NEXT Next " + QByteArray::number(i) + "\n  " + (i % 3 ? "SCHEDULED" : "DEADLINE")
            + ": <2020-05-" + day + ">\n";
        many += "* WAITING Waiting " + QByteArray::number(i) + "\n  SCHEDULED: <2021-01-" + day + ">\n";
        many += "* DONE Done " + QByteArray::number(i) + "\n  CLOSED: [2024-02-" + day + " Mon 10:00]\n";
        // 11 and 20 have no common factor, so each letter from a to t appears once but out of
        // order: a, l, c and so on. Sorting by title has to move them.
        many += "* PROJECT Project " + QByteArray(1, char('a' + (i * 11) % 20)) + "\n";
    }
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/Garden.org"), garden));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/Many.org"), many));
    // A done keyword of the file's own: done as the index counts it, so in
    // the done section and in no open one (its deadline has passed).
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/Taxes.org"),
                               "#+TODO: TODO NEXT | FINISHED\n* FINISHED Filed the taxes\n"
                               "  CLOSED: [2024-02-28 Wed 10:00] DEADLINE: <2020-04-01 Wed>\n"));
    auto daemon = startDaemon();
    // Opened only as the yardstick. The store gets `missing`, so whatever it shows cannot have
    // been read from this index.
    HalvornDB index(indexPath());
    HalvornDB missing(home.filePath(QStringLiteral("no-index.db")));
    GTDStore store(&missing);
    ASSERT_TRUE(StoreWait::settled(store));

    // Unlike sortedTitles(), this keeps the order of the list, and the id in front tells apart
    // entries that share a title.
    const auto ids = [](const QList<GTDTask> &tasks) {
        QStringList list;
        for (const GTDTask &task : tasks)
            list << task.taskId + QLatin1Char(' ') + task.title;
        return list;
    };
    // Each row sets the store's section beside the index query it must match. The limit of 15 is
    // passed by hand to getTasksByState(), while the other queries are called without one.
    const struct
    {
        const char *section;
        QList<GTDTask> shown;
        QList<GTDTask> indexed;
    } cases[] = {
        {"overdue", store.overdueTasks(), index.getOverdueTasks()},
        {"inbox", store.inboxTasks(), index.getInboxTasks()},
        {"next", store.nextTasks(), index.getTasksByState(TaskState::next, 15)},
        {"waiting", store.waitingTasks(), index.getTasksByState(TaskState::waiting, 15)},
        {"someday", store.somedayTasks(), index.getTasksByState(TaskState::someday, 15)},
        {"projects", store.projectTasks(), index.getProjectTasks()},
        {"done", store.doneTasks(), index.getDoneTasks()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        // Two empty lists would be equal, so a section without entries must not pass as a match.
        EXPECT_FALSE(c.shown.isEmpty());
        EXPECT_EQ(ids(c.shown), ids(c.indexed));
        // EXPECT_EQ above does not stop the test when the lists differ, so the shorter length
        // keeps at() within both of them.
        for (qsizetype i = 0; i < std::min(c.shown.size(), c.indexed.size()); ++i) {
            EXPECT_FALSE(c.shown.at(i).taskId.isEmpty());
            EXPECT_EQ(c.shown.at(i).deadline, c.indexed.at(i).deadline);
            EXPECT_EQ(c.shown.at(i).scheduled, c.indexed.at(i).scheduled);
            EXPECT_EQ(c.shown.at(i).project, c.indexed.at(i).project);
            EXPECT_EQ(c.shown.at(i).updatedAt, c.indexed.at(i).updatedAt);
        }
    }
    // There are 22 next actions to choose from, twenty in Many.org plus Buy stamps and Dig bed, so
    // the limit of 15 really cuts. The done entries also number 22, twenty plus Order soil and
    // Filed the taxes, against a limit of 20.
    EXPECT_EQ(store.nextTasks().size(), 15);
    EXPECT_EQ(store.doneTasks().size(), 20);
    const auto titled = [](const QList<GTDTask> &tasks, const QString &title) {
        return std::any_of(tasks.begin(), tasks.end(), [&](const GTDTask &t) { return t.title == title; });
    };
    // Closed on 28 February, later than any done entry in Many.org, whose days end at 23, so the
    // cut to 20 must not drop it.
    EXPECT_TRUE(titled(store.doneTasks(), QStringLiteral("Filed the taxes")));
    EXPECT_FALSE(titled(store.overdueTasks(), QStringLiteral("Filed the taxes")));
    // The result is optional and must be checked before it is dereferenced below.
    const auto counts = index.getMetrics();
    ASSERT_TRUE(counts);
    GTDMetrics shown = store.metrics();
    shown.updatedAt = counts->updatedAt;
    shown.reminders = counts->reminders;
    EXPECT_EQ(shown, *counts);
}

TEST_F(GTDStoreTest, CaptureGoesToHalvorndsConfiguredRoot)
{
    // Moves the root away from Documents/GTD. The `~` has to resolve to the test's own home for
    // the checks below to hold.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                               "version: 1\npaths:\n    gtd_root: \"~/Work/GTD\"\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Work/GTD/Inbox.org"), "* TODO Old\n"));
    auto daemon = startDaemon();
    HalvornDB db(indexPath());
    GTDStore store(&db);
    ASSERT_TRUE(StoreWait::settled(store));
    // Looked up once in the background as the store starts.
    ASSERT_TRUE(StoreWait::until([&] { return store.isGtdDirectoryKnown(); }, 30000));
    EXPECT_EQ(store.gtdDirectory(), home.filePath(QStringLiteral("Work/GTD")));
    int updates = 0;
    // Set after the store has settled and knows its folder, so the count starts with the capture
    // and leaves out the first load.
    store.onUpdate = [&] { ++updates; };
    // A headline is a single line in an org file, so the line break in the text has to become a
    // space. Left in, "and bread" would turn into body text below the entry.
    const auto result = StoreWait::addToInbox(store, QStringLiteral("Buy milk\nand bread"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success());
    EXPECT_GE(updates, 1);   // refreshed after the write
    EXPECT_EQ(home.readFile(QStringLiteral("Work/GTD/Inbox.org")), "* TODO Old\n\n* TODO Buy milk and bread\n");
    // The default folder must stay untouched: a capture there would be lost to a halvornd that
    // reads the configured root.
    EXPECT_FALSE(QFile::exists(gtd(QStringLiteral("Inbox.org"))));
}

// Covers the shapes an archive has to cut out whole. Paint fence has a cookie, a tag, planning, a
// drawer, body text and a child heading. Nested done sits under an open parent with an open
// sibling right after it. Pay rent ends the file and has no CLOSED line.
const char storeHomeTasks[] = "#+TITLE: Home\n"
                         "* TODO Keep me\n"
                         "* DONE Paint fence [1/2] :diy:\n"
                         "  CLOSED: [2024-04-02 Tue 09:00] SCHEDULED: <2024-04-01 Mon>\n"
                         "  :PROPERTIES:\n"
                         "  :ID: fence\n"
                         "  :END:\n"
                         "  Bought two litres.\n"
                         "** Notes\n"
                         "   Blue, not green.\n"
                         "* TODO After\n"
                         "** DONE Nested done\n"
                         "   CLOSED: [2024-03-30 Sat 18:02]\n"
                         "   Body of nested.\n"
                         "** TODO Sibling stays\n"
                         "* DONE Pay rent\n";

TEST_F(GTDStoreTest, ArchiveFromTheIndexMovesWholeEntriesEvenAfterLinesMoved)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/Tasks.org"), storeHomeTasks));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), "#+TITLE: Archive\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), ""));
    auto daemon = startDaemon();
    HalvornDB db(indexPath());
    GTDStore store(&db);
    ASSERT_TRUE(StoreWait::settled(store));
    // The cookie is part of the title while the tag :diy: is not. Nested done is listed although
    // its parent is still open.
    ASSERT_EQ(sortedTitles(store.doneTasks()), (QStringList{"Nested done", "Paint fence [1/2]", "Pay rent"}));

    // The user edits the file after the last refresh: every line moves down.
    QByteArray edited = storeHomeTasks;
    edited.replace("#+TITLE: Home\n", "#+TITLE: Home\n#+STARTUP: overview\n\n");
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/Tasks.org"), edited));

    const auto result = StoreWait::archiveDoneTasks(store);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success()) << result->errors.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(result->archived, 3);

    // The rest must match to the byte. Paint fence has gone with its Notes child, while Nested
    // done has taken only its own body and left Sibling stays under After.
    EXPECT_EQ(home.readFile(QStringLiteral("Documents/GTD/Areas/Home/Tasks.org")),
              "#+TITLE: Home\n#+STARTUP: overview\n\n"
              "* TODO Keep me\n"
              "* TODO After\n"
              "** TODO Sibling stays\n");
    // halvornd's own archive: each whole entry at level 1 with the archive
    // properties; the entry without a CLOSED line gets one.
    const QByteArray archive = home.readFile(QStringLiteral("Documents/GTD/Archive.org"));
    EXPECT_TRUE(archive.startsWith("#+TITLE: Archive\n")) << archive.toStdString();
    for (const char *part : {"* DONE Paint fence [1/2] :diy:\n", "  Bought two litres.\n", "** Notes\n",
                             "   Blue, not green.\n", "* DONE Nested done\n", "   Body of nested.\n",
                             "* DONE Pay rent\n"})
        EXPECT_TRUE(archive.contains(part)) << part << "\n" << archive.toStdString();
    // One mark for each archived entry: Notes moves along inside Paint fence and gets none of its
    // own.
    EXPECT_EQ(archive.count(":ARCHIVE_BY: halvornd"), 3) << archive.toStdString();
    // Looks from Pay rent onwards, because the other two entries brought CLOSED stamps with them
    // from the source file.
    const qsizetype rent = archive.indexOf("* DONE Pay rent\n");
    EXPECT_TRUE(archive.mid(rent).contains("CLOSED: [")) << archive.toStdString();
}

// "Archive N done" recounts the statistics cookie of the project the entries
// leave, as every archive through halvornd does.
TEST_F(GTDStoreTest, ArchiveRecountsTheProjectsCookie)
{
    // The cookie counts finished children out of all children: one of three here. With the
    // finished one archived, none of the remaining two is done, so [1/3] has to become [0/2].
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/Tasks.org"),
                               "#+TITLE: Home\n"
                               "* PROJECT Garage [1/3]\n"
                               "** DONE Sort the tools\n"
                               "   CLOSED: [2024-04-02 Tue 09:00]\n"
                               "** TODO Sweep the floor\n"
                               "** TODO Paint the door\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), ""));
    auto daemon = startDaemon();
    HalvornDB db(indexPath());
    GTDStore store(&db);
    ASSERT_TRUE(StoreWait::settled(store));
    ASSERT_EQ(sortedTitles(store.doneTasks()), QStringList{"Sort the tools"});

    const auto result = StoreWait::archiveDoneTasks(store);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success()) << result->errors.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(result->archived, 1);
    EXPECT_EQ(home.readFile(QStringLiteral("Documents/GTD/Areas/Home/Tasks.org")),
              "#+TITLE: Home\n"
              "* PROJECT Garage [0/2]\n"
              "** TODO Sweep the floor\n"
              "** TODO Paint the door\n");
    EXPECT_TRUE(home.readFile(QStringLiteral("Documents/GTD/Archive.org")).contains("* DONE Sort the tools\n"));
}

TEST_F(GTDStoreTest, RefreshWithinASecondOfAChangeToTheWatchedFile)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/gtd.json"),
                               R"({"total":1,"next":0,"todo":1,"waiting":0,"someday":0,"projects":0,)"
                               R"("overdue":0,"recurring":0,"inbox":1,"reminders":0,"updated_at":1})"));
    // No halvornd runs and no index exists, so the metrics file is what the store reads and what
    // it has to watch.
    HalvornDB missing(indexPath());
    GTDStore store(&missing);
    ASSERT_TRUE(StoreWait::settled(store));
    ASSERT_EQ(store.metrics().inbox, 1);
    store.startMonitoring();
    ASSERT_TRUE(store.fileMonitor());
    EXPECT_EQ(store.fileMonitor()->watchedPath(), store.halvornCachePath());
    ASSERT_TRUE(store.refreshTimer());
    // The waits below last 3 seconds at most, far less than this interval, so a new count seen in
    // time must have come through the file watch and not from the timer.
    EXPECT_EQ(store.refreshTimer()->interval(), 30000);

    auto metricsWithInbox = [](int n) {
        return QStringLiteral(R"({"total":%1,"next":0,"todo":%1,"waiting":0,"someday":0,"projects":0,)"
                              R"("overdue":0,"recurring":0,"inbox":%1,"reminders":0,"updated_at":2})")
            .arg(n)
            .toUtf8();
    };
    // Written in place.
    {
        // The inner block closes the file before the wait starts, which flushes the new text to
        // disk.
        QFile file(store.halvornCachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(metricsWithInbox(2));
    }
    EXPECT_TRUE(StoreWait::until([&] { return store.metrics().inbox == 2; }, 3000));
    // Replaced by a rename, as halvornd writes it, and written again later:
    // the watch follows the new file.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/gtd.json.tmp"), metricsWithInbox(3)));
    // A rename puts a different file under the same name, so a watch tied to the old file would
    // see nothing more. The write of 4 further down finds out whether the watch moved over to the
    // new one.
    ASSERT_EQ(::rename(QFile::encodeName(store.halvornCachePath() + QStringLiteral(".tmp")).constData(),
                       QFile::encodeName(store.halvornCachePath()).constData()),
              0);
    EXPECT_TRUE(StoreWait::until([&] { return store.metrics().inbox == 3; }, 3000));
    {
        QFile file(store.halvornCachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(metricsWithInbox(4));
    }
    EXPECT_TRUE(StoreWait::until([&] { return store.metrics().inbox == 4; }, 3000));

    // Ends the watch and the timer while the store still exists, so no further refresh starts
    // during the teardown.
    store.fileMonitor()->cancel();
    store.refreshTimer()->stop();
}

TEST_F(GTDStoreTest, ChangedOrgFileReachesTheStoreThroughTheIndex)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
    // The empty list replaces the default --no-watch. Without the watcher, the edit below would
    // never get from the org file into the index.
    auto daemon = startDaemon({});   // with its file watcher
    HalvornDB db(indexPath());
    GTDStore store(&db);
    ASSERT_TRUE(StoreWait::settled(store));
    store.startMonitoring();
    // With an index present the store watches that and not the metrics file, so a change travels
    // from the org file through halvornd to the index and from there to the store.
    ASSERT_EQ(store.fileMonitor()->watchedPath(), indexPath());
    ASSERT_EQ(store.inboxTasks().size(), 2);
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), QByteArray(inbox) + "* TODO Third\n"));
    // The 5 seconds cover both steps, halvornd's rescan and the store's reload, and are still well
    // short of the 30 second refresh timer.
    EXPECT_TRUE(StoreWait::until([&] { return store.inboxTasks().size() == 3; }, 5000));
}

} // namespace

namespace {

TEST_F(GTDStoreTest, OpenRemindersCountFromTheRealBridge)
{
    // Builds a calendar file with one VTODO. iCalendar lines end in CRLF, so whatever is passed as
    // `extra` must bring its own line endings.
    auto todo = [](const char *uid, const char *summary, const QByteArray &extra) {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:") + uid
            + "\r\nSUMMARY:" + summary + "\r\n" + extra + "END:VTODO\r\nEND:VCALENDAR\r\n";
    };
    // The three files differ in what matters: one has a due date, one has none, and one is
    // completed and must be left out, which makes two open reminders of three.
    const QString list = QStringLiteral(".local/share/halvorn/reminders/Errands/");
    ASSERT_TRUE(home.writeFile(list + QStringLiteral("a.ics"), todo("a", "Post letter", "DUE:20260305T090000Z\r\n")));
    ASSERT_TRUE(home.writeFile(list + QStringLiteral("b.ics"), todo("b", "Buy bulbs", "")));
    ASSERT_TRUE(home.writeFile(list + QStringLiteral("c.ics"),
                               todo("c", "Done already", "STATUS:COMPLETED\r\nCOMPLETED:20260301T090000Z\r\n")));
    auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();

    HalvornDB missing(indexPath());
    GTDStore store(&missing);
    ASSERT_TRUE(StoreWait::settled(store));
    EXPECT_EQ(store.reminderStats().incomplete, 2);
    ASSERT_EQ(store.reminderStats().items.size(), 2);
    QStringList titles;
    for (const ReminderItem &item : store.reminderStats().items) {
        titles << item.title;
        EXPECT_FALSE(item.isCompleted);
        EXPECT_FALSE(item.list.isEmpty());
        // The trailing Z in DUE means UTC, so 09:00 is compared as UTC even though the fixture
        // runs on Copenhagen time. The entry without DUE must have no date at all, not some
        // default one.
        if (item.title == QLatin1String("Post letter"))
            EXPECT_EQ(item.dueDate, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
        else
            EXPECT_FALSE(item.dueDate);
    }
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Buy bulbs", "Post letter"}));
    // The total is inbox entries, open reminders and unread mail added up. Unread mail is summed
    // from the store's own accounts, since the test sets up none and must not assume how many
    // there are.
    EXPECT_EQ(store.inboxZeroCount(), store.metrics().inbox + 2 + [&] {
        qint64 unread = 0;
        for (const MailAccount &account : store.mailStats().accounts)
            unread += account.inboxUnread;
        return unread;
    }());
}

TEST_F(GTDStoreTest, UnreadableMetricsFileIsLoggedAndKeepsTheCounts)
{
    // Valid JSON with all but one of the counts left out, so it is decoding that fails and not
    // parsing.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/gtd.json"), R"({"total":1})"));
    // Must exist before the store does, because the first load starts with the store and would log
    // its line too early.
    LogCapture log;
    HalvornDB missing(indexPath());
    GTDStore store(&missing);
    ASSERT_TRUE(StoreWait::settled(store));
    // All counts stay at their defaults. Even total, which the file does give as 1, must not be
    // taken over from a file that failed to decode.
    EXPECT_EQ(store.metrics(), GTDMetrics{});
    QStringList lines;
    for (const QString &line : LogCapture::lines()) {
        if (line.startsWith(QLatin1String("Tarsel: Failed to decode Halvorn cache: ")))
            lines << line;
    }
    // Exactly one line for the one load: none would hide the problem, and more would mean the same
    // failure is reported twice.
    EXPECT_EQ(lines.size(), 1);
}

} // namespace

namespace {

TEST_F(GTDStoreTest, IndexCreatedAfterTheFirstRefreshIsUsedFromThenOn)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox));
    // Opened while there is no file yet. The same object is used again after halvornd has written
    // the index, so a failed first attempt must not be remembered for good.
    HalvornDB db(indexPath());
    GTDStore store(&db);
    ASSERT_TRUE(StoreWait::settled(store));
    ASSERT_EQ(store.inboxTasks().size(), 2);
    // Entries read straight from an org file have no id, which is how the test tells the two
    // sources apart when the titles are the same.
    EXPECT_TRUE(store.inboxTasks().first().taskId.isEmpty());   // read from the org file

    auto daemon = startDaemon();
    // Asked for by hand, because monitoring was never started and nothing else would make the
    // store look again.
    store.refresh();
    ASSERT_TRUE(StoreWait::settled(store));
    ASSERT_EQ(store.inboxTasks().size(), 2);
    EXPECT_FALSE(store.inboxTasks().first().taskId.isEmpty());  // read from the index
}

} // namespace

namespace {

// Far from Greenwich the local day and the UTC day differ for half of every
// day. Overdue means a deadline before the local today, in halvornd's
// gtd.json and on both of the store's paths. The zone is picked so that the
// two days differ now: UTC+14 from 10:00 UTC, UTC-12 before 12:00 UTC.
TEST_F(GTDStoreTest, OverdueFollowsTheLocalDayFarFromGreenwich)
{
    // At 10:00 UTC it is midnight of the next day at UTC+14. Before that, UTC-12 is still on the
    // previous day: 09:59 UTC is 21:59 the day before. One of the two zones therefore always fits.
    const bool east = QDateTime::currentDateTimeUtc().time().hour() >= 10;
    // The sign in Etc names is reversed, so Etc/GMT+12 is twelve hours behind UTC. This scope lies
    // inside the fixture's own and puts Copenhagen back when the test ends. It has to come before
    // the dates are taken and the daemon starts.
    TimeZoneScope far(east ? "Pacific/Kiritimati" : "Etc/GMT+12");
    const QDate today = QDate::currentDate();
    ASSERT_NE(today, QDateTime::currentDateTimeUtc().date());
    // Two deadlines on either side of the limit: yesterday is overdue, today is not yet. Counting
    // by the UTC day would give 2 in the east, where UTC is... a day behind, 0, and in the west,
    // where it is a day ahead, 2.
    const QByteArray tree = "* TODO Due yesterday\n  DEADLINE: <" + today.addDays(-1).toString(Qt::ISODate).toUtf8()
        + ">\n* TODO Due today\n  DEADLINE: <" + today.toString(Qt::ISODate).toUtf8() + ">\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/Dates.org"), tree));

    auto daemon = startDaemon();
    HalvornDB db(indexPath());
    GTDStore fromIndex(&db);
    ASSERT_TRUE(StoreWait::settled(fromIndex));
    EXPECT_EQ(sortedTitles(fromIndex.overdueTasks()), QStringList{"Due yesterday"});
    EXPECT_EQ(fromIndex.metrics().overdue, 1);

    // The second store has no index to read, so its count has to agree without the help of the
    // index queries.
    HalvornDB missing(home.filePath(QStringLiteral("no-index.db")));
    GTDStore fromFiles(&missing);
    ASSERT_TRUE(StoreWait::settled(fromFiles));
    EXPECT_EQ(fromFiles.metrics().overdue, 1);   // halvornd's gtd.json
}

} // namespace

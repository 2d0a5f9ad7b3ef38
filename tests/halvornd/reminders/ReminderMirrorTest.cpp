#include "support/DaemonUnderTest.h"
#include "support/StallingFolder.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString listsRoot = QStringLiteral(".local/share/halvorn/reminders/");
const QString mirrors = QStringLiteral("Documents/GTD/Reminders/");

QByteArray todo(const QByteArray &uid, const QByteArray &summary, const QByteArray &extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:" + uid
        + "\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:" + summary + "\r\nSTATUS:NEEDS-ACTION\r\n" + extra
        + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

const char *const configYaml = "version: 1\n"
                               "paths:\n"
                               "    gtd_root: \"~/Documents/GTD\"\n"
                               "integrations:\n"
                               "    reminders:\n"
                               "        enabled: true\n"
                               "        sync_interval: 1\n"
                               "        enabled_lists:\n"
                               "            - Groceries\n"
                               "            - ../Trip/Plans\n"
                               "    mail:\n"
                               "        enabled: false\n";

const char *const groceriesMirror = "#+TITLE: Groceries\n"
                                    "#+HALVORN_MIRROR: reminders\n"
                                    "#+HALVORN_LIST_ID: groceries\n"
                                    "* PROJECT Groceries\n"
                                    ":PROPERTIES:\n"
                                    ":ID: rl-groceries\n"
                                    ":END:\n"
                                    "** TODO Oat milk\n"
                                    "DEADLINE: <2030-03-06 Wed>\n"
                                    ":PROPERTIES:\n"
                                    ":ID: rm-milk\n"
                                    ":REMINDER_ID: milk\n"
                                    ":END:\n"
                                    "Two litres\n"
                                    "** TODO Bread\n"
                                    ":PROPERTIES:\n"
                                    ":ID: rm-bread\n"
                                    ":REMINDER_ID: bread\n"
                                    ":END:\n";

// Real halvorn-bridge over a folder of reminder lists, real halvornd with
// --reminders mirroring two of them, in a temporary home.
class ReminderMirrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        home = std::make_unique<TempHome>();
        home->writeFile(listsRoot + "groceries/displayname", "Groceries");
        home->writeFile(listsRoot + "groceries/1-milk.ics",
                        todo("milk", "Oat milk", "DUE;VALUE=DATE:20300306\r\nDESCRIPTION:Two litres\r\n"));
        home->writeFile(listsRoot + "groceries/2-bread.ics", todo("bread", "Bread"));
        home->writeFile(listsRoot + "groceries/0-done.ics",
                        todo("done", "Old", "COMPLETED:20291201T100000Z\r\n").replace("NEEDS-ACTION", "COMPLETED"));
        home->writeFile(listsRoot + "work/displayname", "Work");
        home->writeFile(listsRoot + "work/w.ics", todo("w1", "Report"));
        home->writeFile(listsRoot + "trip/displayname", "../Trip/Plans");
        home->writeFile(listsRoot + "trip/t.ics", todo("t1", "Passport"));
        home->writeFile(".config/halvorn/config.yaml", configYaml);
        home->writeFile("Documents/GTD/Inbox.org", "* TODO Local task\n:PROPERTIES:\n:ID: t-local\n:END:\n");
    }

    void TearDown() override
    {
        if (halvornd) {
            EXPECT_EQ(halvornd->stop(), 0);
        }
        halvornd.reset();
        bridge.reset();
        home.reset();
    }

    // halvornd logs at debug level, which numbers each mirror refresh.
    void startHalvornd()
    {
        halvornd = DaemonUnderTest::halvornd(
            *home, {QStringLiteral("--no-watch"), QStringLiteral("--reminders"), QStringLiteral("-vv")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    }

    void start()
    {
        bridge = DaemonUnderTest::bridge(*home);
        ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
        startHalvornd();
        // Both mirrors written and taken into the model.
        ASSERT_TRUE(waitFor([&] { return !task("rm-milk").isEmpty() && !task("rm-t1").isEmpty(); })) << log();
    }

    QJsonObject gtd(const QString &cmd, const QJsonObject &params = {})
    {
        QJsonObject request{{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), cmd}};
        if (!params.isEmpty())
            request.insert(QStringLiteral("params"), params);
        return halvornd->query(request);
    }

    QJsonObject task(const QString &id)
    {
        for (const QJsonValue &t : gtd(QStringLiteral("tasks")).value(QStringLiteral("data")).toArray())
            if (t.toObject().value(QStringLiteral("task_id")).toString() == id)
                return t.toObject();
        return {};
    }

    QJsonObject taskTitled(const QString &title)
    {
        for (const QJsonValue &t : gtd(QStringLiteral("tasks")).value(QStringLiteral("data")).toArray())
            if (t.toObject().value(QStringLiteral("title")).toString() == title)
                return t.toObject();
        return {};
    }

    static bool waitFor(const std::function<bool()> &condition, int ms = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // The number of the last mirror refresh that ended; 0 before the first.
    int lastRefresh() const
    {
        static const QRegularExpression done(QStringLiteral("\\[mirror\\] refresh (\\d+) done\n"));
        int last = 0;
        for (auto it = done.globalMatch(QString::fromUtf8(halvornd->log())); it.hasNext();)
            last = it.next().captured(1).toInt();
        return last;
    }

    // Waits until a refresh that began after this call has ended (the next
    // one to end may have begun before it: refreshes run one at a time).
    bool waitForARefreshFromNow()
    {
        const int seen = lastRefresh();
        return waitFor([&] { return lastRefresh() >= seen + 2; }, 30000);
    }

    bool exists(const QString &rel) const { return QFile::exists(home->filePath(rel)); }
    QByteArray read(const QString &rel) const { return home->readFile(rel); }
    std::string log() const { return halvornd ? halvornd->log().right(3000).toStdString() : std::string(); }

    // Replaces a file at once, as editors and Tarsel do.
    void replace(const QString &rel, const QByteArray &bytes) const
    {
        QSaveFile file(home->filePath(rel));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit());
    }

    // Tarsel's text rewrite of the enabled_lists block.
    void enableLists(const QStringList &names) const
    {
        QString text = QString::fromUtf8(read(".config/halvorn/config.yaml"));
        QString block = QStringLiteral("enabled_lists:\n");
        for (const QString &name : names)
            block += QStringLiteral("            - ") + name + QLatin1Char('\n');
        static const QRegularExpression pattern(QStringLiteral("(enabled_lists:\\n(?:            - [^\\n]+\\n)*)"));
        const auto match = pattern.match(text);
        ASSERT_TRUE(match.hasMatch());
        text.replace(match.capturedStart(), match.capturedLength(), block);
        replace(".config/halvorn/config.yaml", text.toUtf8());
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<DaemonUnderTest> bridge;
    std::unique_ptr<DaemonUnderTest> halvornd;
};

} // namespace

TEST_F(ReminderMirrorTest, EnabledListsBecomeMirrorFilesOfAreaReminders)
{
    start();
    EXPECT_EQ(read(mirrors + "Groceries.org").toStdString(), groceriesMirror);
    EXPECT_FALSE(exists(mirrors + "Work.org"));

    // A title with `/` and a leading `..` is one file inside Reminders/.
    const QStringList files = QDir(home->filePath(mirrors)).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"Groceries.org", "_.-Trip-Plans.org"}));
    EXPECT_FALSE(exists("Documents/GTD/Trip"));
    EXPECT_FALSE(exists("Documents/Trip"));
    EXPECT_TRUE(read(mirrors + "_.-Trip-Plans.org").contains("* PROJECT ../Trip/Plans\n"));

    const QJsonObject milk = task("rm-milk");
    EXPECT_EQ(milk.value("area_id").toString(), "reminders");
    EXPECT_EQ(milk.value("project").toString(), "Groceries");
    EXPECT_EQ(milk.value("state").toString(), "TODO");
    EXPECT_EQ(task("rm-t1").value("project").toString(), "../Trip/Plans");
    EXPECT_TRUE(task("rm-w1").isEmpty());
    EXPECT_TRUE(task("rm-done").isEmpty());
}

TEST_F(ReminderMirrorTest, CompletionGoesToTheListAndTheHeadingLeavesAtTheNextRefresh)
{
    start();
    const QJsonObject reply = gtd("complete", {{"task_id", "rm-milk"}});
    ASSERT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().toStdString();
    const QByteArray ics = read(listsRoot + "groceries/1-milk.ics");
    EXPECT_TRUE(ics.contains("STATUS:COMPLETED")) << ics.toStdString();
    EXPECT_TRUE(ics.contains("COMPLETED:"));

    ASSERT_TRUE(waitFor([&] { return !read(mirrors + "Groceries.org").contains("Oat milk"); })) << log();
    EXPECT_TRUE(read(mirrors + "Groceries.org").contains("** TODO Bread\n"));
    EXPECT_TRUE(waitFor([&] { return task("rm-milk").isEmpty(); }));

    // Cancelling completes the reminder too; deleting deletes it.
    ASSERT_TRUE(gtd("cancel", {{"task_id", "rm-bread"}}).value("success").toBool());
    EXPECT_TRUE(read(listsRoot + "groceries/2-bread.ics").contains("STATUS:COMPLETED"));
    ASSERT_TRUE(gtd("delete", {{"task_id", "rm-t1"}, {"hard", true}}).value("success").toBool());
    EXPECT_FALSE(exists(listsRoot + "trip/t.ics"));
    EXPECT_FALSE(read(mirrors + "_.-Trip-Plans.org").contains("Passport"));
}

TEST_F(ReminderMirrorTest, TitleAndDeadlineGoBackAndARefreshKeepsThem)
{
    start();
    const QJsonObject reply = gtd("update", {{"task_id", "rm-bread"}, {"title", "Rye bread"}, {"deadline", "2030-04-01"},
                                             {"description", "local only"}});
    ASSERT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().toStdString();
    const QByteArray ics = read(listsRoot + "groceries/2-bread.ics");
    EXPECT_TRUE(ics.contains("SUMMARY:Rye bread")) << ics.toStdString();
    EXPECT_TRUE(ics.contains("DUE:20300401T000000")) << ics.toStdString();
    EXPECT_FALSE(ics.contains("local only"));

    // A reminder added in the list shows that a refresh ran since.
    home->writeFile(listsRoot + "groceries/3-eggs.ics", todo("eggs", "Eggs"));
    ASSERT_TRUE(waitFor([&] { return read(mirrors + "Groceries.org").contains("** TODO Eggs\n"); })) << log();
    const QByteArray mirror = read(mirrors + "Groceries.org");
    EXPECT_TRUE(mirror.contains("** TODO Rye bread\nDEADLINE: <2030-04-01 Mon>\n")) << mirror.toStdString();
    EXPECT_TRUE(mirror.contains(":DESCRIPTION: local only\n"));

    // Clearing the deadline removes the due date.
    ASSERT_TRUE(gtd("update", {{"task_id", "rm-bread"}, {"deadline", ""}}).value("success").toBool());
    EXPECT_FALSE(read(listsRoot + "groceries/2-bread.ics").contains("DUE"));

    // An update to DONE completes the reminder like `complete` does.
    ASSERT_TRUE(gtd("update", {{"task_id", "rm-bread"}, {"state", "DONE"}}).value("success").toBool());
    EXPECT_TRUE(read(listsRoot + "groceries/2-bread.ics").contains("STATUS:COMPLETED"));
}

TEST_F(ReminderMirrorTest, ARefreshKeepsTheUsersKeywordTagsAndProperties)
{
    start();
    QByteArray mirror = read(mirrors + "Groceries.org");
    mirror.replace("** TODO Oat milk\n", "** NEXT Oat milk :errand:\n");
    mirror.replace(":REMINDER_ID: milk\n", ":REMINDER_ID: milk\n:Effort: 0:30\n");
    replace(mirrors + "Groceries.org", mirror);

    QByteArray ics = read(listsRoot + "groceries/1-milk.ics");
    ics.replace("SUMMARY:Oat milk", "SUMMARY:Oat milk 2l");
    home->writeFile(listsRoot + "groceries/1-milk.ics", ics);
    ASSERT_TRUE(waitFor([&] { return read(mirrors + "Groceries.org").contains("Oat milk 2l"); })) << log();
    const QByteArray after = read(mirrors + "Groceries.org");
    EXPECT_TRUE(after.contains("** NEXT Oat milk 2l :errand:\nDEADLINE: <2030-03-06 Wed>\n")) << after.toStdString();
    EXPECT_TRUE(after.contains(":Effort: 0:30\n"));
    EXPECT_TRUE(waitFor([&] { return task("rm-milk").value("state").toString() == "NEXT"; }));
}

TEST_F(ReminderMirrorTest, WithTheBridgeStoppedMirroredChangesFailAndFilesStay)
{
    start();
    ASSERT_EQ(bridge->stop(), 0);
    const QByteArray before = read(mirrors + "Groceries.org");

    const QJsonObject reply = gtd("complete", {{"task_id", "rm-milk"}});
    EXPECT_FALSE(reply.value("success").toBool());
    EXPECT_EQ(reply.value("code").toString(), "unavailable");
    const QJsonObject update = gtd("update", {{"task_id", "rm-milk"}, {"title", "Soy milk"}});
    EXPECT_EQ(update.value("code").toString(), "unavailable");
    EXPECT_EQ(read(mirrors + "Groceries.org").toStdString(), before.toStdString());

    // Entries outside the mirror, and changes the list does not hold, need no bridge.
    EXPECT_TRUE(gtd("complete", {{"task_id", "t-local"}}).value("success").toBool());
    EXPECT_TRUE(gtd("update", {{"task_id", "rm-milk"}, {"tags", QJsonArray{"shop"}}}).value("success").toBool());

    // Refreshes without the bridge leave the files as they are.
    const QByteArray tagged = read(mirrors + "Groceries.org");
    ASSERT_TRUE(waitForARefreshFromNow()) << log();
    EXPECT_EQ(read(mirrors + "Groceries.org").toStdString(), tagged.toStdString());
    EXPECT_TRUE(exists(mirrors + "_.-Trip-Plans.org"));
}

TEST_F(ReminderMirrorTest, DisablingAListDeletesOnlyItsMarkedMirrorFile)
{
    const QByteArray notes = "#+TITLE: My notes\n* TODO Keep me\n";
    const QByteArray work = "* My own Work file\n";
    home->writeFile(mirrors + "Notes.org", notes);
    home->writeFile(mirrors + "Work.org", work);
    home->writeFile(mirrors + "Old.org", "#+HALVORN_MIRROR: reminders\n* PROJECT Old\n");
    start();
    EXPECT_TRUE(waitFor([&] { return !exists(mirrors + "Old.org"); }));

    enableLists({"../Trip/Plans", "Work"});
    ASSERT_TRUE(waitFor([&] { return !exists(mirrors + "Groceries.org"); })) << log();
    EXPECT_TRUE(exists(mirrors + "_.-Trip-Plans.org"));
    // The user's files stay byte for byte, also one named like an enabled list.
    EXPECT_EQ(read(mirrors + "Notes.org").toStdString(), notes.toStdString());
    EXPECT_EQ(read(mirrors + "Work.org").toStdString(), work.toStdString());
    EXPECT_TRUE(waitFor([&] { return task("rm-milk").isEmpty(); }));
    EXPECT_FALSE(task("rm-t1").isEmpty());
}

TEST_F(ReminderMirrorTest, ListsEnabledThroughTheConfigModuleAreMirroredAtOnce)
{
    home->writeFile(".config/halvorn/config.yaml", QByteArray(configYaml).replace("sync_interval: 1", "sync_interval: 3600"));
    start();
    const QJsonObject set{{"module", "config"}, {"cmd", "set"},
                          {"params", QJsonObject{{"section", "integrations"}, {"key", "reminders.enabled_lists"},
                                                 {"value", QJsonArray{"Groceries", "../Trip/Plans", "Work"}}}}};
    ASSERT_TRUE(halvornd->query(set).value("success").toBool());
    ASSERT_TRUE(waitFor([&] { return exists(mirrors + "Work.org"); }, 5000)) << log();
    EXPECT_TRUE(waitFor([&] { return task("rm-w1").value("project").toString() == "Work"; }));
}

TEST_F(ReminderMirrorTest, AnUnreadableConfigurationDeletesNoMirror)
{
    home->writeFile(mirrors + "Groceries.org", groceriesMirror);
    home->writeFile(".config/halvorn/config.yaml", "integrations: [\n");
    bridge = DaemonUnderTest::bridge(*home);
    ASSERT_TRUE(bridge->isReady());
    startHalvornd();
    ASSERT_FALSE(task("rm-milk").isEmpty());
    // The defaults in effect enable no list; the mirror stays through the
    // refresh at start (the next comes only after the default interval).
    ASSERT_TRUE(waitFor([&] { return lastRefresh() >= 1; }, 30000)) << log();
    EXPECT_EQ(read(mirrors + "Groceries.org").toStdString(), groceriesMirror);
}

// A recurring reminder one of whose occurrences another program completed
// through an override (a VTODO of the same UID with that RECURRENCE-ID) is
// mirrored at its next open occurrence: the first completed by the peer
// gives the second, the second completed by the peer leaves the first
// listed. Completing that heading completes that occurrence, and the series
// comes back at its next open one (for the second case, the series the
// bridge goes on with begins with the peer's completed occurrence).
TEST_F(ReminderMirrorTest, ASeriesWhoseOccurrenceAPeerCompletedIsMirroredAtItsNextOne)
{
    struct Case
    {
        const char *uid, *title;
        QByteArray completedByPeer;  // the RECURRENCE-ID the peer completed
        const char *listed, *next;   // the mirrored deadline before and after the completion
    };
    const Case cases[] = {
        {"water", "Water plants", "20300107T090000Z", "<2030-01-14 Mon 10:00>", "<2030-01-21 Mon 10:00>"},
        {"fern", "Mist ferns", "20300114T090000Z", "<2030-01-07 Mon 10:00>", "<2030-01-21 Mon 10:00>"},
    };
    for (const Case &c : cases) {
        const QByteArray series = todo(c.uid, c.title,
                                       "DTSTART:20300107T090000Z\r\nDUE:20300107T100000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n");
        const QByteArray at = c.completedByPeer;
        const QByteArray completed = "BEGIN:VTODO\r\nUID:" + QByteArray(c.uid) + "\r\nDTSTAMP:20300107T100000Z\r\n"
                                     "RECURRENCE-ID:" + at + "\r\nDTSTART:" + at + "\r\nDUE:" + at.left(9) + "100000Z\r\n"
                                     "SUMMARY:" + c.title + "\r\nSTATUS:COMPLETED\r\nCOMPLETED:" + at.left(9) + "093000Z\r\n"
                                     "END:VTODO\r\n";
        home->writeFile(listsRoot + "groceries/3-" + c.uid + ".ics",
                        QByteArray(series).replace("END:VCALENDAR", completed + "END:VCALENDAR"));
    }
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uid);
        const QString id = QStringLiteral("rm-") + c.uid;
        const QByteArray heading = "** TODO " + QByteArray(c.title) + "\nDEADLINE: ";
        ASSERT_TRUE(waitFor([&] { return !task(id).isEmpty(); })) << log();
        EXPECT_TRUE(read(mirrors + "Groceries.org").contains(heading + c.listed + '\n'))
            << read(mirrors + "Groceries.org").toStdString();

        const QJsonObject reply = gtd("complete", {{"task_id", id}});
        ASSERT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().toStdString();
        ASSERT_TRUE(waitFor([&] { return read(mirrors + "Groceries.org").contains(heading + c.next + '\n'); }, 30000))
            << read(mirrors + "Groceries.org").toStdString();
        EXPECT_FALSE(read(mirrors + "Groceries.org").contains(heading + c.listed))
            << read(mirrors + "Groceries.org").toStdString();
    }
}

// A series whose third occurrence another program moved: the moved one's
// heading, which the user made NEXT and tagged, stays as the user made it
// when the series' own heading is completed (the series goes on at its
// next occurrence), and completing it then completes the moved occurrence.
TEST_F(ReminderMirrorTest, CompletingASeriesKeepsTheHeadingOfItsMovedOccurrence)
{
    home->writeFile(listsRoot + "groceries/4-m04.ics",
                    QByteArray(todo("m04", "Water plants", "DTSTART:20300107T090000Z\r\nDUE:20300107T100000Z\r\n"
                                                           "RRULE:FREQ=WEEKLY;COUNT=3\r\n"))
                        .replace("END:VCALENDAR",
                                 "BEGIN:VTODO\r\nUID:m04\r\nDTSTAMP:20300101T000000Z\r\nRECURRENCE-ID:20300121T090000Z\r\n"
                                 "DTSTART:20300123T090000Z\r\nDUE:20300123T100000Z\r\nSUMMARY:Water (moved)\r\n"
                                 "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR"));
    start();
    ASSERT_TRUE(waitFor([&] { return !taskTitled("Water (moved)").isEmpty() && !task("rm-m04").isEmpty(); })) << log();
    const QString moved = taskTitled("Water (moved)").value("task_id").toString();
    ASSERT_TRUE(gtd("update", {{"task_id", moved}, {"state", "NEXT"}, {"tags", QJsonArray{"errand"}}}).value("success").toBool());
    const QByteArray heading = "** NEXT Water (moved) :errand:\nDEADLINE: <2030-01-23 Wed 10:00>\n";
    ASSERT_TRUE(waitFor([&] { return read(mirrors + "Groceries.org").contains(heading); })) << log();

    const QJsonObject completed = gtd("complete", {{"task_id", "rm-m04"}});
    ASSERT_TRUE(completed.value("success").toBool()) << QJsonDocument(completed).toJson().toStdString();
    ASSERT_TRUE(waitFor([&] { return read(mirrors + "Groceries.org").contains("** TODO Water plants\nDEADLINE: <2030-01-14 Mon 10:00>\n"); },
                        30000))
        << read(mirrors + "Groceries.org").toStdString();
    EXPECT_TRUE(read(mirrors + "Groceries.org").contains(heading)) << read(mirrors + "Groceries.org").toStdString();
    EXPECT_EQ(read(mirrors + "Groceries.org").count("Water (moved)"), 1);
    EXPECT_EQ(task(moved).value("state").toString(), "NEXT");

    const QJsonObject movedDone = gtd("complete", {{"task_id", moved}});
    ASSERT_TRUE(movedDone.value("success").toBool()) << QJsonDocument(movedDone).toJson().toStdString();
    ASSERT_TRUE(waitFor([&] { return !read(mirrors + "Groceries.org").contains("Water (moved)"); }, 30000))
        << read(mirrors + "Groceries.org").toStdString();
    EXPECT_TRUE(read(mirrors + "Groceries.org").contains("** TODO Water plants\nDEADLINE: <2030-01-14 Mon 10:00>\n"));
}

// Completing the heading of another program's change to an occurrence and
// all after it (RANGE=THISANDFUTURE, two hours later) completes that
// occurrence alone: the next one comes back with the range's change.
TEST_F(ReminderMirrorTest, CompletingARangesHeadingCompletesItsOccurrenceOnly)
{
    home->writeFile(listsRoot + "groceries/5-x14.ics",
                    QByteArray(todo("x14", "Water plants", "DTSTART:20300107T090000Z\r\nDUE:20300107T100000Z\r\n"
                                                           "RRULE:FREQ=DAILY;COUNT=5\r\n"))
                        .replace("END:VCALENDAR",
                                 "BEGIN:VTODO\r\nUID:x14\r\nDTSTAMP:20300101T000000Z\r\n"
                                 "RECURRENCE-ID;RANGE=THISANDFUTURE:20300109T090000Z\r\nDTSTART:20300109T110000Z\r\n"
                                 "DUE:20300109T120000Z\r\nSUMMARY:Water (+2h)\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                                 "END:VCALENDAR"));
    start();
    ASSERT_TRUE(waitFor([&] { return !taskTitled("Water (+2h)").isEmpty(); })) << log();
    EXPECT_TRUE(read(mirrors + "Groceries.org").contains("** TODO Water (+2h)\nDEADLINE: <2030-01-09 Wed 12:00>\n"));
    const QJsonObject completed = gtd("complete", {{"task_id", taskTitled("Water (+2h)").value("task_id").toString()}});
    ASSERT_TRUE(completed.value("success").toBool()) << QJsonDocument(completed).toJson().toStdString();
    ASSERT_TRUE(waitFor([&] { return read(mirrors + "Groceries.org").contains("** TODO Water (+2h)\nDEADLINE: <2030-01-10 Thu 12:00>\n"); },
                        30000))
        << read(mirrors + "Groceries.org").toStdString();
    EXPECT_FALSE(read(mirrors + "Groceries.org").contains("<2030-01-09 Wed 12:00>"));
    EXPECT_TRUE(read(mirrors + "Groceries.org").contains("** TODO Water plants\nDEADLINE: <2030-01-07 Mon 10:00>\n"));
}

// A deadline moved on a reminder whose due date is a day stays a day in the
// list (not midnight of it), as the reminder's other readers show it.
TEST_F(ReminderMirrorTest, AMovedDayDeadlineStaysADay)
{
    start();
    const QJsonObject reply = gtd("update", {{"task_id", "rm-milk"}, {"deadline", "2030-03-08"}});
    ASSERT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().toStdString();
    const QByteArray ics = read(listsRoot + "groceries/1-milk.ics");
    EXPECT_TRUE(ics.contains("\r\nDUE;VALUE=DATE:20300308\r\n")) << ics.toStdString();
    EXPECT_FALSE(ics.contains("T000000"));
}

// The mirror folder on a network mount whose listing stops answering: the
// refresh's look for mirror files of lists no longer enabled gives the
// folder up within the bound (named in the log), so a write into a local
// file, which waits for the refresh, answers; nothing is deleted on the
// strength of a listing that did not come. Once it answers, such a file is
// deleted again.
TEST_F(ReminderMirrorTest, AMirrorFolderWhoseListingStallsHoldsNoWrite)
{
    const QByteArray orphan = "#+HALVORN_MIRROR: reminders\n* PROJECT Old\n";
    home->writeFile(QStringLiteral("reminders-server/Old.org"), orphan);
    StallingFolder folder(home->filePath(QStringLiteral("reminders-server")), home->filePath(mirrors.chopped(1)),
                          StallingFolder::Access::Writable);
    if (!folder.isMounted())
        GTEST_SKIP() << "no folder whose reads wait: " << folder.why().toStdString();
    startHalvornd(); // no bridge: no list is fetched, the look for old mirror files goes on
    ASSERT_TRUE(waitFor([&] { return !exists(QStringLiteral("reminders-server/Old.org")); }, 30000)) << log();

    home->writeFile(QStringLiteral("reminders-server/Older.org"), orphan);
    folder.stallFolder(QStringLiteral("/"));
    ASSERT_TRUE(folder.waitForStalledLook(QStringLiteral("/")));
    const QJsonObject created = halvornd->query(
        QJsonObject{{"module", "gtd"}, {"cmd", "create"}, {"params", QJsonObject{{"title", "Local beside the mirror"}}}},
        std::chrono::seconds(60));
    EXPECT_TRUE(created.value(QStringLiteral("success")).toBool()) << QJsonDocument(created).toJson().toStdString();
    EXPECT_TRUE(read(QStringLiteral("Documents/GTD/Inbox.org")).contains("Local beside the mirror"));
    // The stalled look may have been another's (the index's): the folder is
    // held until a refresh's look for old mirror files (one a second) has
    // given it up, and nothing was deleted on its strength.
    EXPECT_TRUE(waitFor([&] { return halvornd->log().contains("Reminders: not answering"); }, 60000)) << log();
    EXPECT_TRUE(exists(QStringLiteral("reminders-server/Older.org")));

    folder.release();
    EXPECT_TRUE(waitFor([&] { return !exists(QStringLiteral("reminders-server/Older.org")); }, 30000)) << log();
    // Stopped before the folder goes.
    EXPECT_EQ(halvornd->stop(), 0);
    halvornd.reset();
}

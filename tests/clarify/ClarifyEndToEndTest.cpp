/*
 * Tests the task editor from form to file: each test runs two daemons against a temporary home,
 * edits tasks kept in an Org file and compares the file on disk afterwards. Some edits go straight
 * through load, plan and run; others drive the real sheet by typing, clicking Save and waiting for
 * its signals. The fixture writes the home before it starts the daemons, since they are meant to
 * find the files in place. Tests that change the Org file behind the editor wait until a reread
 * shows the change before they go on. The last two tests follow an event into a calendar folder
 * and watch the desktop notifications.
 */
#include "ClarifyTestSupport.h"
#include "NotificationRecorder.h"

#include "base/L.h"
#include "clarify/TaskEditorData.h"
#include "clarify/TaskEditorSave.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDCache.h"
#include "kit/DesktopNotification.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <libical/ical.h>

#include <functional>

namespace {

// Relative to the temporary home, as are the paths given to writeFile and readFile.
const char *const kWorkFile = "Documents/GTD/Areas/Work/work.org";

// The entry t1 carries a tag, a timed SCHEDULED line, an effort and free notes, so a save that
// disturbs a neighbouring part shows up in a comparison. The entry t2 comes last, so text appended
// to this fixture lands below it.
const QByteArray kWorkOrg = "#+TITLE: Work\n"
                            "* PROJECT Launch site [0/1]\n"
                            "  :PROPERTIES:\n"
                            "  :ID: proj-launch\n"
                            "  :END:\n"
                            "** TODO Call Anna :phone:\n"
                            "   SCHEDULED: <2026-03-05 Thu 14:30>\n"
                            "   :PROPERTIES:\n"
                            "   :ID: t1\n"
                            "   :Effort: 1:00\n"
                            "   :END:\n"
                            "   Notes the editor never touches.\n"
                            "* TODO Water plants\n"
                            "  :PROPERTIES:\n"
                            "  :ID: t2\n"
                            "  :END:\n";

// Gives each test its own home and its own pair of daemons. Members are destroyed in reverse
// order, so the bridge goes first, then halvornd, then the home, and the time zone scope last.
class ClarifyEndToEnd : public ::testing::Test
{
protected:
    // The daemons read dates in the same zone as the editor.
    TimeZoneScope zone{"Europe/Copenhagen"};
    // Must stay above the daemon pointers: it then outlives both processes that work in it.
    TempHome home;
    std::unique_ptr<DaemonUnderTest> halvornd;
    std::unique_ptr<DaemonUnderTest> bridge;

    // A failed ASSERT in here keeps the test body from running, so the tests may rely on both
    // daemons being ready.
    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* Buy milk\n"));
        ASSERT_TRUE(home.writeFile(kWorkFile, kWorkOrg));
        // The text in displayname is the title the editor shows: the event tests pick their
        // calendar by "Family", while the folder is named in lower case.
        ASSERT_TRUE(home.writeFile(".local/share/halvorn/calendars/work/displayname", "Work"));
        ASSERT_TRUE(home.writeFile(".local/share/halvorn/calendars/family/displayname", "Family"));
        halvornd = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
        bridge = DaemonUnderTest::bridge(home);
        ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
        // The cache is shared across the process, so entries left by an earlier test with another
        // home have to go before this one loads.
        GTDCache::shared().clear();
    }

    // Loads t1, lets `edit` change the form, saves; the file after.
    QByteArray saveEdit(const std::function<void(TaskEditorFields &)> &edit, const QString &taskId = "t1")
    {
        const TaskEditorData data = TaskEditorData::load(taskId);
        EXPECT_TRUE(data.task.has_value());
        // ASSERT macros cannot be used in a function that returns a value, so a failed load is
        // reported by EXPECT and ends here with an empty result.
        if (!data.task)
            return {};
        TaskEditorFields fields = TaskEditorFields::fromTask(*data.task, data.effort);
        edit(fields);
        // The plan is worked out from the task as loaded and the edited fields, so the difference
        // between those two is what reaches the file.
        const auto steps = TaskEditorSave::plan(*data.task, fields, data.calendars);
        const TaskEditorSave::Result result = TaskEditorSave::run(taskId, steps);
        EXPECT_TRUE(result.ok);
        // Read without waiting: the callers rely on the file being written by the time run
        // returns.
        return home.readFile(kWorkFile);
    }

    // The file with the lines `from` replaced by `to` (an empty `to` removes).
    static QByteArray replaced(const QByteArray &text, const QByteArray &from, const QByteArray &to)
    {
        QByteArray copy = text;
        // Without this check a missing `from` would return the text unchanged, and a comparison
        // could pass although nothing had been replaced.
        EXPECT_TRUE(copy.contains(from)) << from.toStdString();
        // Replaces every occurrence, so `from` has to be long enough to match just the intended
        // place.
        return copy.replace(from, to);
    }
};

} // namespace

// Each field of the form changes exactly its own part of the entry; the
// rest of the file stays byte for byte.
TEST_F(ClarifyEndToEnd, EachFieldChangesExactlyThatInTheFile)
{
    QByteArray before = home.readFile(kWorkFile);

    // Saves an untouched form first: if loading and saving alone altered the file, the later
    // comparisons would mean little.
    QByteArray after = saveEdit([](TaskEditorFields &) {});
    EXPECT_EQ(after, before) << "an unchanged save changed the file:\n" << after.toStdString();
    // Each step starts from the previous result, so the expected text carries all earlier edits;
    // the state change below already looks for "Call Anna back".
    before = after;

    after = saveEdit([](TaskEditorFields &f) { f.title = "Call Anna back"; });
    EXPECT_EQ(after, replaced(before, "** TODO Call Anna :phone:", "** TODO Call Anna back :phone:")) << after.toStdString();
    before = after;

    // Only the date is set. The time 14:30 must survive, and the weekday must follow the new date,
    // from Thu to Fri.
    after = saveEdit([](TaskEditorFields &f) { f.scheduled = QDate(2026, 3, 6); });
    EXPECT_EQ(after, replaced(before, "SCHEDULED: <2026-03-05 Thu 14:30>", "SCHEDULED: <2026-03-06 Fri 14:30>"))
        << after.toStdString();
    before = after;

    after = saveEdit([](TaskEditorFields &f) { f.effort = QStringLiteral("0:30"); });
    EXPECT_EQ(after, replaced(before, ":Effort: 1:00", ":Effort: 0:30")) << after.toStdString();
    before = after;

    after = saveEdit([](TaskEditorFields &f) { f.state = "NEXT"; });
    EXPECT_EQ(after, replaced(before, "** TODO Call Anna back", "** NEXT Call Anna back")) << after.toStdString();
    before = after;

    after = saveEdit([](TaskEditorFields &f) { f.selectedTags.append("errand"); });
    EXPECT_TRUE(after.contains(":phone:errand:")) << after.toStdString();
    // The closing colon of ":phone:" also opens the next tag, so the new tag adds "errand:", six
    // letters and one colon, 7 bytes. The size check shows that nothing else was added.
    EXPECT_EQ(after.size(), before.size() + 7);
    before = after;

    // The flag and the date belong together: the flag switches the deadline on, the date fills it.
    // No time is set, so the stamp holds only date and weekday.
    after = saveEdit([](TaskEditorFields &f) {
        f.hasDeadline = true;
        f.deadline = QDate(2026, 3, 20);
    });
    EXPECT_TRUE(after.contains("DEADLINE: <2026-03-20 Fri>")) << after.toStdString();
    EXPECT_TRUE(after.contains("SCHEDULED: <2026-03-06 Fri 14:30>"));
    before = after;

    // Clearing the flag is enough to remove the stamp, though the date field still has its value;
    // the deadline must stay.
    after = saveEdit([](TaskEditorFields &f) { f.hasScheduled = false; });
    EXPECT_FALSE(after.contains("SCHEDULED:")) << after.toStdString();
    EXPECT_TRUE(after.contains("DEADLINE: <2026-03-20 Fri>"));
    // After all the edits, the notes of t1 still run straight into t2, and the project heading
    // before t1 is intact.
    EXPECT_TRUE(after.contains("   Notes the editor never touches.\n* TODO Water plants\n  :PROPERTIES:\n  :ID: t2\n  :END:\n"));
    EXPECT_TRUE(after.startsWith("#+TITLE: Work\n* PROJECT Launch site [0/1]\n  :PROPERTIES:\n  :ID: proj-launch\n  :END:\n"));
}

// Tasks that repeat every few hours: the editor says the repetition is set
// in the file and offers no day, week or other repetition for it; a save
// that changes only the title leaves the planning line byte for byte.
TEST_F(ClarifyEndToEnd, AnHourRepeaterIsShownAsSetInTheFileAndATitleSaveKeepsItsLine)
{
    // The cases cover the three repeater marks, ".+", "+" and "++", with a time range in h2 and a
    // warning period on a deadline in h3. The last column is the number of hours the label must
    // show.
    const struct
    {
        const char *id, *planning, *hours;
    } cases[] = {
        {"h1", "   SCHEDULED: <2026-12-16 Wed 10:00 .+4h>\n", "4"},
        {"h2", "   SCHEDULED: <2026-12-16 Wed 10:00-11:30 +2h>\n", "2"},
        {"h3", "   DEADLINE: <2026-12-16 Wed 10:00 ++3h -1d>\n", "3"},
    };
    QByteArray file = kWorkOrg;
    for (const auto &c : cases)
        file += QByteArray("** TODO Stretch ") + c.id + "\n" + c.planning + "   :PROPERTIES:\n   :ID: " + c.id
            + "\n   :END:\n";
    ASSERT_TRUE(home.writeFile(kWorkFile, file));
    // h3 is the last entry in the file, so once it can be read the ones before it are expected to
    // be there too.
    ASSERT_TRUE(QTest::qWaitFor([] { return TaskEditorSave::reread("h3").has_value(); }, 30000));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        UniversalTaskEditSheet sheet(c.id);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 30000));
        ASSERT_TRUE(sheet.task().has_value());
        // isHidden asks about the widget's own hidden state, not about whether its parents are on
        // screen.
        EXPECT_TRUE(sheet.findChild<QWidget *>("editorRepeatPicker")->isHidden());
        const auto *inFile = sheet.findChild<QLabel *>("editorRepeatInFile");
        ASSERT_NE(inFile, nullptr);
        EXPECT_FALSE(inFile->isHidden());
        EXPECT_EQ(inFile->text(), L::Repeat::everyHoursInFile(QByteArray(c.hours).toLongLong()));

        auto *title = sheet.findChild<QLineEdit *>("editorTitle");
        // Moves the cursor to the end without selecting, so the typed text is added to the title
        // instead of replacing it.
        title->end(false);
        QTest::keyClicks(title, " more");
        // The spy has to exist before the click, or a signal sent at once would be missed.
        QSignalSpy finished(&sheet, &UniversalTaskEditSheet::saveFinished);
        sheet.findChild<QPushButton *>("editorSave")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
        EXPECT_TRUE(finished[0][0].toBool()) << sheet.errorText().toStdString();
        // The expected text is carried from case to case, so the comparison also proves that the
        // entries saved earlier were left alone.
        file = replaced(file, QByteArray("** TODO Stretch ") + c.id + "\n",
                        QByteArray("** TODO Stretch ") + c.id + " more\n");
        EXPECT_EQ(home.readFile(kWorkFile), file) << home.readFile(kWorkFile).toStdString();
    }
}

// Another program renames the task and tags it while the editor is open:
// a save of the notes keeps both; a save of the title names the clash,
// writes nothing and offers to load the entry again.
TEST_F(ClarifyEndToEnd, AnOutsideEditBetweenLoadAndSaveIsNeverWrittenOver)
{
    UniversalTaskEditSheet sheet("t1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 30000));
    ASSERT_TRUE(sheet.task().has_value());

    const QByteArray outside = replaced(home.readFile(kWorkFile), "** TODO Call Anna :phone:",
                                        "** TODO Organise the garage :phone:garage:");
    ASSERT_TRUE(home.writeFile(kWorkFile, outside));
    // The save must meet the new content, so the test waits until a reread gives the outside
    // title. The open sheet still holds "Call Anna".
    ASSERT_TRUE(QTest::qWaitFor([] {
        const auto now = TaskEditorSave::reread("t1");
        return now && now->title == "Organise the garage";
    }, 30000));

    sheet.findChild<QPlainTextEdit *>("editorDescription")->setPlainText("Bring the ladder.");
    QSignalSpy finished(&sheet, &UniversalTaskEditSheet::saveFinished);
    sheet.findChild<QPushButton *>("editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_TRUE(finished[0][0].toBool()) << sheet.errorText().toStdString();
    // The notes are stored as a DESCRIPTION property after Effort, while the free text below the
    // drawer stays as it was.
    const QByteArray saved = home.readFile(kWorkFile);
    // The other program's title and tag stay; only the notes were written.
    EXPECT_EQ(saved, replaced(outside, "   :Effort: 1:00\n", "   :Effort: 1:00\n   :DESCRIPTION: Bring the ladder.\n"))
        << saved.toStdString();

    // The same field changed on both sides.
    UniversalTaskEditSheet second("t1");
    second.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.isLoading(); }, 30000));
    // Sets up three different titles: the sheet loaded "Organise the garage", the file now says
    // "Clear out the garage", and the user types "Sell the garage".
    const QByteArray renamed = replaced(saved, "Organise the garage", "Clear out the garage");
    ASSERT_TRUE(home.writeFile(kWorkFile, renamed));
    ASSERT_TRUE(QTest::qWaitFor([] {
        const auto now = TaskEditorSave::reread("t1");
        return now && now->title == "Clear out the garage";
    }, 30000));
    auto *title = second.findChild<QLineEdit *>("editorTitle");
    // With everything selected, the first key typed replaces the old title.
    title->selectAll();
    QTest::keyClicks(title, "Sell the garage");
    QSignalSpy secondFinished(&second, &UniversalTaskEditSheet::saveFinished);
    second.findChild<QPushButton *>("editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondFinished.count() == 1; }, 30000));
    EXPECT_FALSE(secondFinished[0][0].toBool());
    EXPECT_TRUE(second.isVisible());
    EXPECT_TRUE(second.errorText().contains("Title")) << second.errorText().toStdString();
    EXPECT_FALSE(second.reloadButton()->isHidden());
    // The refused save must leave the other program's version byte for byte.
    EXPECT_EQ(home.readFile(kWorkFile), renamed);
    // Saving the picture does not create folders, so the directory is made first.
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    EXPECT_TRUE(second.grab().save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/task-editor-changed-elsewhere.png")));

    second.reloadButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.isLoading(); }, 30000));
    // The pointer was fetched before the reload, so this also relies on the sheet refilling the
    // same line edit rather than building a new one. The typed title is given up for the one in
    // the file.
    EXPECT_EQ(title->text(), "Clear out the garage");
    EXPECT_EQ(second.fields().title, "Clear out the garage");
    EXPECT_TRUE(second.errorText().isEmpty());
}

// Follows an event from the checkbox in the sheet to the .ics file in the chosen calendar's
// folder, then reads it back with libical.
TEST_F(ClarifyEndToEnd, AnEventFromTheEditorLandsInTheChosenCalendar)
{
    // The desktop is told when the event is made; without a session bus
    // the rest of the test still runs and the test reports itself skipped.
    NotificationRecorder notifications;
    const bool watchingNotifications = notifications.start();
    UniversalTaskEditSheet sheet("t1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 30000));
    ASSERT_TRUE(sheet.task().has_value());
    // Loaded separately to find the id behind the title "Family", because the combo box keeps the
    // calendar id as its item data.
    const TaskEditorData data = TaskEditorData::load("t1");
    QString familyId;
    for (const CalendarInfo &c : data.calendars)
        if (c.title == "Family")
            familyId = c.id;
    ASSERT_FALSE(familyId.isEmpty());

    auto *toggle = sheet.findChild<QCheckBox *>("editorCreateEvent");
    auto *calendar = sheet.findChild<QComboBox *>("editorCalendar");
    ASSERT_TRUE(toggle && calendar);
    toggle->setChecked(true);
    calendar->setCurrentIndex(calendar->findData(familyId));
    // Qt emits activated only when a user picks an item, not on setCurrentIndex, so the test sends
    // it by hand to act as the user's choice.
    Q_EMIT calendar->activated(calendar->currentIndex());
    // Waits for accepted here, because a successful save closes the sheet as accepted.
    QSignalSpy accepted(&sheet, &QDialog::accepted);
    sheet.findChild<QPushButton *>("editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, 30000)) << sheet.errorText().toStdString();

    QStringList files;
    QDirIterator it(home.filePath(".local/share/halvorn/calendars/family"), {"*.ics"});
    while (it.hasNext())
        files << it.next();
    ASSERT_EQ(files.size(), 1);
    // The other calendar must stay empty, which shows that the choice was used.
    EXPECT_TRUE(QDir(home.filePath(".local/share/halvorn/calendars/work")).entryList({"*.ics"}).isEmpty());

    // The iterator gives full paths, but readFile wants one relative to the home.
    const QByteArray ics = home.readFile(QDir(home.path()).relativeFilePath(files[0]));
    icalcomponent *root = icalparser_parse_string(ics.constData());
    ASSERT_TRUE(root) << ics.toStdString();
    icalcomponent *event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
    ASSERT_TRUE(event);
    EXPECT_STREQ(icalcomponent_get_summary(event), "Call Anna");
    const icaltimetype start = icalcomponent_get_dtstart(event);
    // The start day comes from the SCHEDULED stamp of t1, 2026-03-05.
    EXPECT_EQ(start.year, 2026);
    EXPECT_EQ(start.month, 3);
    EXPECT_EQ(start.day, 5);
    // The description names the task id, which ties the event to its entry.
    EXPECT_NE(QString::fromUtf8(icalcomponent_get_description(event)).indexOf("Task: t1"), -1);
    // The summary and description strings belong to the component tree, so it is freed only after
    // they have been checked.
    icalcomponent_free(root);

    if (!watchingNotifications)
        GTEST_SKIP() << "no session bus for the notification server: the desktop notification was not checked";
    // The notification arrives over the bus and may come after the sheet has closed, so it is
    // polled for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return notifications.has("Calendar Event Created", "Call Anna added to calendar"); }, 30000));
}

// A save whose event does not go through tells the desktop nothing: the sheet
// stays open with the bridge's reason.
TEST_F(ClarifyEndToEnd, ARefusedEventIsNotAnnounced)
{
    NotificationRecorder notifications;
    // Skips at the start, unlike the test before, because without a recorder the absence of a
    // notification proves nothing.
    if (!notifications.start())
        GTEST_SKIP() << "no session bus for the notification server";
    UniversalTaskEditSheet sheet("t1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, 30000));
    // The bridge goes away after the sheet listed its calendars.
    bridge.reset();
    auto *toggle = sheet.findChild<QCheckBox *>("editorCreateEvent");
    auto *calendar = sheet.findChild<QComboBox *>("editorCalendar");
    ASSERT_TRUE(toggle && calendar);
    toggle->setChecked(true);
    // Chosen by its visible text, from the list the sheet filled while the bridge was still
    // running.
    calendar->setCurrentIndex(calendar->findText("Family"));
    Q_EMIT calendar->activated(calendar->currentIndex());
    QSignalSpy finished(&sheet, &UniversalTaskEditSheet::saveFinished);
    sheet.findChild<QPushButton *>("editorSave")->click();
    // Waits for saveFinished, since a refused save does not accept the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.errorText().isEmpty());
    // Notifications from one connection arrive in order: once a marker sent
    // after the save is in, a notification from the save would be too.
    DesktopNotification::post("marker", "after the save");
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.has("marker", "after the save"); }, 30000));
    // Compares with the very body that a successful save of t1 produces in the test before.
    for (const NotificationRecorder::Note &note : notifications.notes())
        EXPECT_NE(note.body, "Call Anna added to calendar");
}

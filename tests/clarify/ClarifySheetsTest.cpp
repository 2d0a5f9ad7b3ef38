/*
 * Tests the task editor, the scheduling popover and the calendar event sheet against two fake
 * daemons, one for tasks and configuration and one for the calendar. A typical test opens a sheet,
 * waits until its lists have loaded, works its widgets, and then compares the requests a daemon
 * recorded with the expected JSON. Loading and saving both need the event loop, so spies are set
 * up before the click and recorded requests are cleared between loading and saving. Replies can be
 * changed in mid-test, which lets one sheet meet a refusal first and a success afterwards. The
 * form's own rules are tested without any daemon.
 */
#include "ClarifyTestSupport.h"

#include "clarify/CalendarEventForm.h"
#include "clarify/CreateCalendarEventSheet.h"
#include "clarify/SchedulerDebugLog.h"
#include "base/L.h"
#include "clarify/UniversalScheduler.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/BridgeClient.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "base/L.h"
#include "kit/GTDStateStyle.h"
#include "kit/RepeatPickerView.h"
#include "kit/Theme.h"
#include "kit/ThemeManager.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/ShownInTheme.h"
#include "support/TempHome.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// An upper limit in milliseconds. A wait ends as soon as its condition holds, so the size costs
// time only when a test fails.
constexpr int kWait = 20000;

// The tests rely on details of these rows. t1, a and b belong to p1, which makes three tasks for
// that project; t1 repeats weekly without a RECUR_INTERVAL; h1 repeats by the hour, which the
// popover can show but not edit.
const QByteArray kTasksReply = R"({"success":true,"data":[
 {"task_id":"other","title":"Other","state":"TODO"},
 {"task_id":"t1","title":"Call Anna","description":"About the offer","state":"TODO","file":"/gtd/Work.org","line":7,
  "area_id":"work","project_id":"p1","tags":["work","call"],"scheduled":"2026-03-05T08:00:00Z","scheduled_has_time":true,
  "properties":{"Effort":"1:00","RECUR":"weekly","RECUR_FROM":"scheduled"}},
 {"task_id":"a","title":"Draft","state":"NEXT","project_id":"p1","scheduled":"2026-03-03T00:00:00Z"},
 {"task_id":"b","title":"Review","state":"TODO","project_id":"p1","deadline":"2026-03-20T00:00:00Z"},
 {"task_id":"h1","title":"Stretch","state":"TODO","scheduled":"2026-12-16T09:00:00Z","scheduled_has_time":true,
  "properties":{"RECUR":"hourly","RECUR_FROM":"completion","RECUR_INTERVAL":"4"}}]})";
const QByteArray kConfigReply = R"({"success":true,"data":{"areas":[{"id":"work","name":"Work","icon":"💼","sort_order":1},
 {"id":"home","name":"Home","sort_order":2}],"people":[{"name":"Eve","email":"eve@example.org"},{"name":"No mail"}]}})";
// The "[1/2]" progress counter is there to be removed: the editor has to show this project as
// plain "Launch".
const QByteArray kProjectsReply = R"({"success":true,"data":[{"task_id":"p1","title":"Launch [1/2]","area_id":"work"},
 {"task_id":"p2","title":"Garden","area_id":"home"}]})";
const QByteArray kTagsReply = R"({"success":true,"data":["work","call","errand"]})";
const QByteArray kCalendarsReply = R"({"success":true,"data":{"calendars":[{"id":"c1","title":"Work","color":"#ff8800"},
 {"id":"c2","title":"Family","color":"#00aa00"}],"count":2}})";
// Also the default reply, so it answers commands without a reply of their own, such as update and
// complete.
const QByteArray kOk = R"({"success":true,"data":{"task_id":"t1","changed":true}})";
const QByteArray kRefused = R"({"success":false,"error":"not_found"})";

class ClarifySheets : public ::testing::Test
{
protected:
    // The home comes first because members are built in order: it has to exist before the two
    // socket paths are asked for, and it outlives both daemons.
    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
    FakeDaemon bridge{BridgeClient::socketPath()};

    void SetUp() override
    {
        ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
        ASSERT_TRUE(bridge.isListening()) << bridge.error().toStdString();
        // The cache is shared by the whole process, so without this a test could be served the
        // tasks that an earlier one loaded.
        GTDCache::shared().clear();
        halvornd.setReply("gtd", "tasks", kTasksReply);
        halvornd.setReply("config", "get", kConfigReply);
        halvornd.setReply("gtd", "projects", kProjectsReply);
        halvornd.setReply("gtd", "tags", kTagsReply);
        halvornd.setDefaultReply(kOk);
        bridge.setReply("calendar", "calendars", kCalendarsReply);
        bridge.setReply("calendar", "create", R"({"success":true,"data":{"id":"e1"}})");
    }

    // The requests of one command, in order.
    QList<QJsonObject> sent(FakeDaemon &daemon, const QString &cmd)
    {
        QList<QJsonObject> result;
        // Only the command is compared, not the module. Task creation and event creation are both
        // called "create" and are told apart by the daemon passed in.
        for (const QJsonObject &r : daemon.requestObjects())
            if (r["cmd"] == cmd)
                result.append(r);
        return result;
    }

    // Apply on the popover: it closes as accepted having sent one update,
    // whose parameters come back as compact JSON ("" when it did not).
    std::string applyAndSentUpdate(UniversalScheduler &popover)
    {
        // Drops what opening the popover requested, so that only what Apply causes is counted.
        halvornd.clearRequests();
        // The spy must exist before the click, or an early signal would be missed.
        QSignalSpy accepted(&popover, &QDialog::accepted);
        child<QPushButton>(&popover, "schedulerApply")->click();
        if (!QTest::qWaitFor([&] { return accepted.count() == 1; }, kWait)) {
            ADD_FAILURE() << "the popover was not accepted";
            return {};
        }
        const QList<QJsonObject> updates = sent(halvornd, "update");
        EXPECT_EQ(updates.size(), 1);
        // QJsonObject keeps its keys sorted, so the expected strings in the tests list them
        // alphabetically, whatever order the sheet filled them in.
        return updates.size() == 1 ? compactJson(updates[0]["params"].toObject()) : std::string();
    }

    template <typename T>
    T *child(QWidget *parent, const char *name)
    {
        T *found = parent->findChild<T *>(QString::fromLatin1(name));
        // The failure is recorded, but null is still returned to the caller.
        EXPECT_TRUE(found) << name;
        return found;
    }
};

} // namespace

TEST_F(ClarifySheets, EditorLoadsTheTaskAndSavesOnlyWhatChanged)
{
    // The constructor gets only an id; title, area and project arrive with the daemon's replies.
    // Before isLoading() turns false the fields cannot be compared.
    UniversalTaskEditSheet sheet("t1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
    ASSERT_TRUE(sheet.task().has_value());
    EXPECT_EQ(child<QLineEdit>(&sheet, "editorTitle")->text(), "Call Anna");
    EXPECT_EQ(child<QComboBox>(&sheet, "editorArea")->currentText(), QStringLiteral("💼 Work"));
    EXPECT_EQ(child<QComboBox>(&sheet, "editorProject")->currentText(), "Launch");
    // The Effort property "1:00" is shown as a duration, "1h".
    EXPECT_EQ(child<QToolButton>(&sheet, "editorEffort")->text(), "1h");
    EXPECT_TRUE(child<QToolButton>(&sheet, "editorState-TODO")->isChecked());

    // Forgets the loading requests, so that index 0 below is the first request of the save.
    halvornd.clearRequests();
    QLineEdit *title = child<QLineEdit>(&sheet, "editorTitle");
    title->selectAll();
    QTest::keyClicks(title, "Call Anna today");
    // DONE is not saved like other fields: it leads to a complete command of its own, sent ahead
    // of the update.
    child<QToolButton>(&sheet, "editorState-DONE")->click();
    QSignalSpy accepted(&sheet, &QDialog::accepted);
    child<QPushButton>(&sheet, "editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, kWait));

    // The entry is read again first (to find changes made meanwhile), then
    // only the changed title travels.
    // Each write goes with a request id of the save's action (see WriteIds);
    // the read with none, so that it is never answered from memory.
    QList<QJsonObject> requests = halvornd.requestObjects();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_FALSE(requests[0].contains("request_id")) << compactJson(requests[0]);
    // take() checks the id and removes it in one go. Its value is not predictable, and without it
    // the rest of the request can be compared as a whole.
    for (qsizetype i = 1; i < requests.size(); ++i)
        EXPECT_FALSE(requests[i].take("request_id").toString().isEmpty()) << compactJson(requests[i]);
    EXPECT_EQ(compactJson(requests[0]), R"({"cmd":"tasks","module":"gtd"})");
    EXPECT_EQ(compactJson(requests[1]), R"({"cmd":"complete","module":"gtd","params":{"task_id":"t1"}})");
    // No state here, since the complete command has already carried it, and none of the untouched
    // fields.
    EXPECT_EQ(compactJson(requests[2]["params"].toObject()), R"({"task_id":"t1","title":"Call Anna today"})");
}

TEST_F(ClarifySheets, AFailedSaveKeepsTheSheetOpenWithTheInputAndTheReason)
{
    UniversalTaskEditSheet sheet("t1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
    // Set after loading, and for update only, so the save can still read the entry again and fails
    // at the write.
    halvornd.setReply("gtd", "update", kRefused);
    QLineEdit *title = child<QLineEdit>(&sheet, "editorTitle");
    title->selectAll();
    QTest::keyClicks(title, "Renamed");
    QSignalSpy finished(&sheet, &UniversalTaskEditSheet::saveFinished);
    child<QPushButton>(&sheet, "editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(sheet.isVisible());
    // Zero is also the result of a dialog that was never closed, so this says something only
    // together with the visibility check above.
    EXPECT_EQ(sheet.result(), 0);
    EXPECT_EQ(title->text(), "Renamed");
    EXPECT_FALSE(sheet.errorText().isEmpty());
    EXPECT_TRUE(child<QPushButton>(&sheet, "editorSave")->isEnabled());

    // halvornd takes it the second time.
    halvornd.setReply("gtd", "update", kOk);
    QSignalSpy accepted(&sheet, &QDialog::accepted);
    child<QPushButton>(&sheet, "editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, kWait));
}

TEST_F(ClarifySheets, InlineProjectCreationSelectsTheNewProjectOrSaysWhyNot)
{
    UniversalTaskEditSheet sheet("t1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
    child<QToolButton>(&sheet, "editorNewProject")->click();
    QLineEdit *name = child<QLineEdit>(&sheet, "editorNewProjectTitle");
    QPushButton *create = child<QPushButton>(&sheet, "editorCreateProject");
    EXPECT_FALSE(create->isEnabled());
    // One space is enough to enable the button, because the title is taken untrimmed; it reaches
    // the daemon as " " below.
    QTest::keyClicks(name, " ");
    EXPECT_TRUE(create->isEnabled()); // as typed, spaces too

    halvornd.setReply("gtd", "create", kRefused);
    create->click();
    // The creation is not watched through a signal here. The error text was empty before, so its
    // appearance marks the refusal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.errorText().isEmpty(); }, kWait));
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), " ");
    // After a refusal the task's former project stays selected, and the name field keeps its text
    // for another try.
    EXPECT_EQ(sheet.fields().projectId, "p1");

    halvornd.setReply("gtd", "create", R"({"success":true,"data":{"task_id":"p9"}})");
    halvornd.clearRequests();
    create->click();
    // The selection moves to the id from the reply, p9, although the project list loaded earlier
    // does not contain it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.fields().projectId == "p9"; }, kWait));
    EXPECT_FALSE(name->isVisible());
    const QList<QJsonObject> creates = sent(halvornd, "create");
    ASSERT_EQ(creates.size(), 1);
    // The area is the one selected in the editor, so the new project lands beside the task.
    EXPECT_EQ(compactJson(creates[0]["params"].toObject()), R"({"area_id":"work","state":"PROJECT","title":" "})");

    // Return in the new-tag field adds the tag and does not save.
    QLineEdit *tag = child<QLineEdit>(&sheet, "editorNewTag");
    QTest::keyClicks(tag, "@Home ");
    QTest::keyClick(tag, Qt::Key_Return);
    // "@Home " is stored as "@home": the trailing space goes and the letters become lower case.
    EXPECT_TRUE(sheet.fields().selectedTags.contains("@home"));
    EXPECT_TRUE(tag->text().isEmpty());
    QTest::keyClicks(tag, "@");
    QTest::keyClick(tag, Qt::Key_Return);
    // A lone "@" is no tag, so it is not added and stays in the field.
    EXPECT_EQ(tag->text(), "@");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.isSaving());
    // The requests were last cleared before the second creation, so this covers both Return keys.
    EXPECT_TRUE(sent(halvornd, "update").isEmpty());
}

TEST_F(ClarifySheets, EditorRepetitionIsSentOnlyWhenTheUserChangesIt)
{
    UniversalTaskEditSheet sheet("t1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
    auto *picker = child<RepeatPickerView>(&sheet, "editorRepeatPicker");
    // Looked up inside the picker rather than in the sheet, so that the box belongs to this
    // picker.
    QCheckBox *repeat = child<QCheckBox>(picker, "repeatEnabled");
    EXPECT_TRUE(repeat->isChecked()); // weekly, from the task's properties
    EXPECT_EQ(picker->settings().frequency, RepeatFrequency::weekly);
    // changedRecurrence stays empty as long as the picker matches what was loaded. An empty value
    // means that the save sends no repetition.
    EXPECT_FALSE(sheet.fields().changedRecurrence.has_value());

    // An interval of 3 and back to 1 leaves the repetition as loaded.
    QSpinBox *interval = child<QSpinBox>(picker, "repeatInterval");
    interval->setValue(3);
    ASSERT_TRUE(sheet.fields().changedRecurrence.has_value());
    EXPECT_EQ(sheet.fields().changedRecurrence->value("RECUR_INTERVAL"), "3");
    // The task has no RECUR_INTERVAL, and an interval of 1 counts as the same thing. The
    // comparison is with the loaded repetition, not with whether the user has touched the field.
    interval->setValue(1);
    EXPECT_FALSE(sheet.fields().changedRecurrence.has_value());

    repeat->setChecked(false);
    ASSERT_TRUE(sheet.fields().changedRecurrence.has_value());
    // Switching off and on again brings back the loaded settings, so once more there is nothing to
    // send.
    repeat->setChecked(true);
    EXPECT_FALSE(sheet.fields().changedRecurrence.has_value());
    repeat->setChecked(false);
    halvornd.clearRequests();
    QSignalSpy accepted(&sheet, &QDialog::accepted);
    child<QPushButton>(&sheet, "editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, kWait));
    const QJsonObject props = sent(halvornd, "update")[0]["params"].toObject()["props"].toObject();
    // Switching the repetition off sends empty strings for all four keys, including RECUR_DAY and
    // RECUR_INTERVAL, which this task never had. Leaving a key out would not ask the daemon to
    // remove it.
    EXPECT_EQ(compactJson(props), R"({"RECUR":"","RECUR_DAY":"","RECUR_FROM":"","RECUR_INTERVAL":""})");
}

TEST_F(ClarifySheets, EditorShowsNotFoundAndSendsNothing)
{
    UniversalTaskEditSheet sheet("missing");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
    EXPECT_TRUE(child<QLabel>(&sheet, "editorNotFound")->isVisible());
    halvornd.clearRequests();
    // Called directly, so the check does not depend on whether the Save button is enabled.
    sheet.saveTask();
    // An absence can be checked only once requests already under way have arrived, and the barrier
    // waits for that.
    ASSERT_TRUE(halvornd.barrier());
    EXPECT_TRUE(halvornd.requestObjects().isEmpty());
}

TEST_F(ClarifySheets, EditorMakesTheCalendarEventAndReportsItsFailure)
{
    UniversalTaskEditSheet sheet("t1");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
    child<QCheckBox>(&sheet, "editorCreateEvent")->setChecked(true);
    QComboBox *calendar = child<QComboBox>(&sheet, "editorCalendar");
    // Index 2 is Family although there are only two calendars, so the list also holds an entry
    // that is no calendar.
    calendar->setCurrentIndex(2);
    // Setting the index from code does not emit activated, so it is raised by hand to act as a
    // user's choice.
    Q_EMIT calendar->activated(2);
    bridge.setReply("calendar", "create", R"({"success":false,"error":"Calendar access denied"})");
    // A save that fails does not accept the dialog, so the test waits for saveFinished.
    QSignalSpy finished(&sheet, &UniversalTaskEditSheet::saveFinished);
    child<QPushButton>(&sheet, "editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    EXPECT_TRUE(sheet.errorText().contains("Calendar access denied"));
    const QList<QJsonObject> creates = sent(bridge, "create");
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates[0]["params"].toObject()["calendar"], "Family");
    // The calendar travels by title and by id, and both must name the one chosen.
    EXPECT_EQ(creates[0]["params"].toObject()["calendar_id"], "c2");

    bridge.setReply("calendar", "create", R"({"success":true,"data":{"id":"e1"}})");
    halvornd.clearRequests();
    QSignalSpy accepted(&sheet, &QDialog::accepted);
    child<QPushButton>(&sheet, "editorSave")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, kWait));
    // Two, because only halvornd's record was cleared: the refused creation still counts, and the
    // second save tried the event again.
    EXPECT_EQ(sent(bridge, "create").size(), 2);
}

TEST_F(ClarifySheets, PopoverOpensWithoutSwitchingDatesOnAndAppliesThroughGTDOps)
{
    int announcements = 0;
    // The callback writes to the counter by reference. The observer is declared after the counter
    // and so is destroyed before it.
    QObject observer;
    NotificationCenter::instance().observe(gtdDataDidChange, &observer, [&](const Notification &) { ++announcements; });
    QDir().mkpath(home.cacheDir());

    // The last two values are the dates, both empty here. The task list has a scheduled date for
    // t1, but the popover takes its dates from this input, so both switches start off.
    UniversalScheduler popover(SchedulerState::Input{"t1", "Call Anna", SchedulableType::task, "TODO", {}, {}});
    popover.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.hasLoadedTasks() && popover.hasLoadedCalendars(); }, kWait));
    EXPECT_FALSE(popover.state().deferEnabled);
    EXPECT_FALSE(popover.state().dueEnabled);
    EXPECT_TRUE(popover.state().repeatEnabled); // the task's own repetition
    EXPECT_EQ(popover.state().selectedCalendar, "Work");
    // The loaded repetition counts as unchanged, so there is nothing to apply yet.
    EXPECT_FALSE(child<QPushButton>(&popover, "schedulerApply")->isEnabled());

    QComboBox *state = child<QComboBox>(&popover, "schedulerStatePicker");
    state->setCurrentIndex(state->findData("NEXT"));
    Q_EMIT state->activated(state->currentIndex());
    // Picking a day is enough to switch the defer date on; no checkbox is involved.
    child<QCalendarWidget>(&popover, "schedulerDeferCalendar")->setSelectedDate(QDate(2026, 3, 5));
    EXPECT_TRUE(child<QLabel>(&popover, "schedulerDeferRequired")->isVisible());
    // The date goes as a bare day, without a time, and the weekly repetition is left out because
    // it was not edited.
    EXPECT_EQ(applyAndSentUpdate(popover), R"({"scheduled":"2026-03-05","state":"NEXT","task_id":"t1"})");
    EXPECT_TRUE(sent(bridge, "create").isEmpty());
    // The announcement may come after the popover has closed, so it is waited for and not read at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcements > 0; }, kWait));

    QFile log(SchedulerDebugLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log must hold the values the popover was opened with, and further on the state at Apply,
    // where deferEnabled has become true.
    EXPECT_TRUE(text.contains("onAppear - objectId: t1, objectType: task, objectState: TODO, isProject: false"));
    EXPECT_TRUE(text.contains("objectId: t1\nobjectTitle: Call Anna\nisProject: false\ndeferEnabled: true, dueEnabled: false\n"));
    EXPECT_TRUE(text.contains("Result: true\n---\n"));
}

// A task repeating every few hours: the popover shows that it repeats and
// why that cannot be changed here, no interval or unit for it, and Apply
// sends no repetition.
TEST_F(ClarifySheets, PopoverShowsAnHourRepeaterAsSetInTheFileAndNeverSendsIt)
{
    UniversalScheduler popover(SchedulerState::Input{"h1", "Stretch", SchedulableType::task, "TODO", {}, {}});
    popover.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.hasLoadedTasks() && popover.hasLoadedCalendars(); }, kWait));
    EXPECT_TRUE(popover.state().repetitionInFile());
    // Checked to show that the task repeats, while the group around it is disabled, so the box
    // cannot be switched off.
    EXPECT_TRUE(child<QCheckBox>(&popover, "schedulerRepeatEnabled")->isChecked());
    QWidget *group = child<QWidget>(&popover, "schedulerRepeatGroup");
    EXPECT_FALSE(group->isEnabled());
    // The 4 comes from the task's RECUR_INTERVAL. The tooltip takes the place of the interval and
    // unit fields, which are hidden.
    EXPECT_EQ(group->toolTip(), L::Repeat::everyHoursInFile(4));
    EXPECT_TRUE(child<QSpinBox>(&popover, "schedulerRepeatInterval")->isHidden());
    EXPECT_TRUE(child<QComboBox>(&popover, "schedulerRepeatFrequency")->isHidden());
    QComboBox *state = child<QComboBox>(&popover, "schedulerStatePicker");
    state->setCurrentIndex(state->findData("NEXT"));
    Q_EMIT state->activated(state->currentIndex());
    // A real change is needed, so that an update is sent in which a repetition could turn up.
    child<QCalendarWidget>(&popover, "schedulerDeferCalendar")->setSelectedDate(QDate(2026, 12, 17));
    const std::string update = applyAndSentUpdate(popover);
    // The pattern has no closing quote after the day, so it matches with or without a time. This
    // task's loaded date has one.
    EXPECT_NE(update.find(R"("scheduled":"2026-12-17)"), std::string::npos) << update;
    EXPECT_EQ(update.find("RECUR"), std::string::npos) << update;
}

TEST_F(ClarifySheets, PopoverFailureStaysOpenAndClearAllSendsTheClear)
{
    // Unlike the task popovers above, this one brings a date with it, which lets Apply send
    // something without any edit.
    UniversalScheduler popover(SchedulerState::Input{"p1", "Launch", SchedulableType::project, "PROJECT",
                                                     QDateTime(QDate(2026, 3, 2), QTime(0, 0)), {}});
    popover.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.hasLoadedTasks(); }, kWait));
    ASSERT_TRUE(popover.state().taskAnalysis.has_value());
    // Counts the rows with project_id p1: t1, a and b. The rows "other" and h1 have no project and
    // stay out.
    EXPECT_EQ(popover.state().taskAnalysis->totalTasks, 3);
    EXPECT_EQ(child<QLabel>(&popover, "schedulerTaskTotal")->text(), "3 tasks");

    halvornd.setReply("gtd", "update", kRefused);
    QSignalSpy finished(&popover, &UniversalScheduler::finished);
    child<QPushButton>(&popover, "schedulerApply")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    EXPECT_TRUE(popover.isVisible());
    EXPECT_FALSE(popover.errorText().isEmpty());

    halvornd.setReply("gtd", "update", kOk);
    halvornd.clearRequests();
    QSignalSpy accepted(&popover, &QDialog::accepted);
    child<QPushButton>(&popover, "schedulerClearAll")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, kWait));
    // Clear All writes and closes by itself: one request, with no further click on Apply.
    ASSERT_EQ(halvornd.requestObjects().size(), 1);
    // Both dates are cleared with empty strings, although only the scheduled one was set.
    EXPECT_EQ(compactJson(halvornd.requestObjects()[0]["params"].toObject()),
              R"({"deadline":"","scheduled":"","task_id":"p1"})");
}

// The task list could not be read, or does not hold the task: the
// repetition the user turns on is still sent, whole.
TEST_F(ClarifySheets, RepetitionChosenWithoutTheTaskInTheListIsSent)
{
    // First a readable list without t9, then a refused one. hasLoadedTasks() has to turn true in
    // both cases, or the popover would never become usable.
    for (const QByteArray &tasks : {QByteArray(R"({"success":true,"data":[{"task_id":"other","title":"Other"}]})"),
                                    QByteArray(R"({"success":false,"error":"index busy"})")}) {
        halvornd.setReply("gtd", "tasks", tasks);
        UniversalScheduler popover(SchedulerState::Input{"t9", "Water plants", SchedulableType::task, "TODO", {}, {}});
        popover.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover.hasLoadedTasks(); }, kWait));
        auto *repeat = child<QCheckBox>(&popover, "schedulerRepeatEnabled");
        ASSERT_TRUE(repeat->isEnabled());
        EXPECT_FALSE(child<QPushButton>(&popover, "schedulerApply")->isEnabled());
        // click() acts as the user does and emits clicked; setChecked() would emit only toggled.
        repeat->click();
        QComboBox *frequency = child<QComboBox>(&popover, "schedulerRepeatFrequency");
        // The item data is the enum value as an int, so the search must use an int too.
        frequency->setCurrentIndex(frequency->findData(int(RecurrenceFrequency::daily)));
        Q_EMIT frequency->activated(frequency->currentIndex());
        ASSERT_TRUE(child<QPushButton>(&popover, "schedulerApply")->isEnabled());
        // There is no loaded repetition to compare with, so all four keys are sent. RECUR_DAY and
        // RECUR_INTERVAL are empty because a daily repetition at the default interval needs
        // neither.
        EXPECT_EQ(applyAndSentUpdate(popover),
                  R"({"props":{"RECUR":"daily","RECUR_DAY":"","RECUR_FROM":"scheduled","RECUR_INTERVAL":""},"task_id":"t9"})");
    }
}

// Escape is the popover's Cancel: it closes an idle popover, and leaves one
// whose write is still running open, as Cancel does.
TEST_F(ClarifySheets, PopoverEscapeIsCancelAndRefusedWhileApplying)
{
    for (const bool applying : {false, true}) {
        SCOPED_TRACE(applying ? "while applying" : "idle");
        UniversalScheduler popover(SchedulerState::Input{"p1", "Launch", SchedulableType::project, "PROJECT",
                                                         QDateTime(QDate(2026, 3, 2), QTime(0, 0)), {}});
        popover.show();
        // The key press below goes to the native window, so that window has to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover.hasLoadedTasks() && popover.hasLoadedCalendars(); }, kWait));
        QSignalSpy rejected(&popover, &QDialog::rejected);
        QSignalSpy finished(&popover, &UniversalScheduler::finished);
        if (applying) {
            halvornd.clearRequests();
            // The daemon records requests but keeps its answers back, so the write stays
            // unfinished for as long as the test needs.
            halvornd.holdReplies(true);
            child<QPushButton>(&popover, "schedulerApply")->click();
            // Waits until the update has arrived, so that Escape falls in the middle of the write
            // and not before it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !sent(halvornd, "update").isEmpty(); }, kWait));
            ASSERT_TRUE(popover.isBusy());
        }
        // Sent to the window and not to a chosen widget, so it takes the route of a real key
        // press, through whatever has the focus.
        QTest::keyClick(popover.windowHandle(), Qt::Key_Escape);
        if (!applying) {
            EXPECT_EQ(rejected.count(), 1);
            EXPECT_FALSE(popover.isVisible());
            continue;
        }
        EXPECT_EQ(rejected.count(), 0);
        EXPECT_TRUE(popover.isVisible());
        // Lets the write finish, so the popover is not destroyed while it is waiting for its
        // answer.
        halvornd.holdReplies(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
        // Checked again after the write: the refused Escape must not be remembered and carried out
        // late.
        EXPECT_EQ(rejected.count(), 0);
    }
}

TEST(CalendarEventFormTest, RulesOfTheForm)
{
    CalendarEventForm f;
    f.startDate = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
    f.endDate = QDateTime(QDate(2026, 3, 5), QTime(11, 0));
    // The new start equals the old end, 11:00, which would leave an event of no length, so the end
    // moves to 12:00, an hour later.
    f.setStart(QDateTime(QDate(2026, 3, 5), QTime(11, 0)));
    EXPECT_EQ(f.endDate, QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    // An earlier start leaves the end alone: 12:00 is still after 9:00, and the event simply grows
    // to three hours.
    f.setStart(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    EXPECT_EQ(f.endDate, QDateTime(QDate(2026, 3, 5), QTime(12, 0)));

    f.addInvitee("eve@example.org");
    // An address already in the list is not added again, so the text below holds it once.
    f.addInvitee("eve@example.org");
    f.addInvitee("bob@example.org");
    EXPECT_EQ(f.invitees, "eve@example.org, bob@example.org");
    f.invitees = "a@x.org, ,b@x.org,";
    // Splitting at the commas gives four pieces, one blank and one empty. Those two are dropped
    // and the others trimmed, leaving two addresses.
    EXPECT_EQ(f.inviteeList(), QStringList({"a@x.org", "b@x.org"}));

    EXPECT_FALSE(f.canCreate(false));
    f.title = "Review";
    // A title alone is not enough; a calendar is needed too.
    EXPECT_FALSE(f.canCreate(false));
    f.selectedCalendar = "Work";
    EXPECT_TRUE(f.canCreate(false));
    // With true as argument the answer is no, even for the form that has just passed with false.
    EXPECT_FALSE(f.canCreate(true));

    f.isAllDay = true;
    f.notes.clear();
    const QJsonObject allDay = f.createParams();
    // An all-day event sends the day only; the 9:00 start is left out.
    EXPECT_EQ(allDay["start"], "2026-03-05");
    EXPECT_EQ(allDay["all_day"], true);
    f.invitees.clear();
    // Empty invitees and notes are left out of the request, not sent as empty values.
    EXPECT_FALSE(f.createParams().contains("invitees"));
    EXPECT_FALSE(f.createParams().contains("notes"));
}

TEST_F(ClarifySheets, EventSheetShowsTheBridgesReasonAndClosesOnSuccess)
{
    CreateCalendarEventSheet sheet({"Work", "Family"}, "Launch");
    sheet.show();
    // The people come from the configuration and arrive after the sheet is shown. Their buttons,
    // named by email address, can be looked up only then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.hasLoadedDelegates(); }, kWait));
    // The first calendar given is preselected. With the title passed in, the form is complete and
    // Create is enabled from the start.
    EXPECT_EQ(sheet.form().selectedCalendar, "Work");
    EXPECT_TRUE(child<QPushButton>(&sheet, "eventCreate")->isEnabled());
    QToolButton *eve = child<QToolButton>(&sheet, "eventPerson-eve@example.org");
    ASSERT_TRUE(eve);
    eve->click();
    // A second click does not take the person out again, and the address stays in the field once.
    eve->click();
    EXPECT_EQ(child<QLineEdit>(&sheet, "eventInvitees")->text(), "eve@example.org");

    bridge.setReply("calendar", "create", R"({"success":false,"error":"Failed to save: disk full"})");
    QSignalSpy finished(&sheet, &CreateCalendarEventSheet::createFinished);
    child<QPushButton>(&sheet, "eventCreate")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWait));
    // The bridge's error text is shown word for word, without a general message around it.
    EXPECT_EQ(sheet.errorText(), "Failed to save: disk full");
    EXPECT_TRUE(sheet.isVisible());

    bridge.setReply("calendar", "create", R"({"success":true,"data":{"id":"e1"}})");
    QSignalSpy accepted(&sheet, &QDialog::accepted);
    child<QPushButton>(&sheet, "eventCreate")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, kWait));
    // The refused attempt was recorded too, so the request that succeeded is the last one.
    const QJsonObject params = sent(bridge, "create").last()["params"].toObject();
    EXPECT_EQ(params["title"], "Launch");
    EXPECT_EQ(params["invitees"].toArray(), QJsonArray({"eve@example.org"}));
}

// Pictures of the three sheets over the fixture in both themes, for people
// to look at.
TEST_F(ClarifySheets, Screenshots)
{
    for (const char *themeId : {"tokyo-night", "light"}) {
        SCOPED_TRACE(themeId);
        // This sets the theme for the whole process, not just for one sheet, which is why the test
        // puts a theme back at its end.
        ThemeManager::shared().setThemeById(QString::fromLatin1(themeId));
        const Theme &theme = *ThemeManager::shared().currentTheme();
        // If the id had not taken effect, the pictures would show the previous theme under this
        // one's name.
        ASSERT_EQ(theme.id(), QLatin1String(themeId));
        // Each sheet's heading in the theme's text colour, the other texts
        // on it, and its surface (at its bottom left corner) the theme's.
        const auto expectShown = [&](const SavedPicture &shot, QWidget *sheet, const QStringList &texts) {
            // The point lies two pixels in from the left and just above the bottom edge: a sheet
            // 400 high is probed at y = 397. The height is read at the call, so it fits the sheet
            // being pictured.
            expectShownInTheme(shot, sheet, theme, texts, QPoint(2, sheet->height() - 3));
        };
        const QString suffix = QStringLiteral("-") + QString::fromLatin1(themeId);
        {
            // The blocks make sure that one sheet is destroyed before the next one is shown.
            UniversalTaskEditSheet sheet("t1");
            sheet.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
            // Chosen so that the picture includes the waiting-for field, which is checked after
            // the screenshot.
            child<QToolButton>(&sheet, "editorState-WAITING")->click();
            child<QCheckBox>(&sheet, "editorCreateEvent")->setChecked(true);
            // The task's title and description, every state by its name, the
            // waiting-for field the WAITING state asks for, the event's
            // calendar choice.
            ASSERT_TRUE(sheet.task().has_value());
            QStringList states;
            // The names come from the same function for display names as the interface uses, so
            // the check does not depend on the language.
            for (const char *state : {"NEXT", "TODO", "WAITING", "SOMEDAY", "DONE"})
                states.append(GTDStateStyle::localizedStateName(QString::fromLatin1(state)));
            expectShown(saveClarifyScreenshot(&sheet, QStringLiteral("clarify-task-editor") + suffix), &sheet,
                        QStringList{L::ContextMenu::editTask(), sheet.task()->title, sheet.task()->description} + states);
            EXPECT_TRUE(child<QWidget>(&sheet, "editorWaitingFor")->isVisible());
        }
        {
            // This input has a time of day, 14:30, so the popover is pictured with a date and time
            // already set.
            UniversalScheduler popover(SchedulerState::Input{"t1", "Call Anna", SchedulableType::task, "TODO",
                                                             QDateTime(QDate(2026, 3, 5), QTime(14, 30)), {}});
            popover.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return popover.hasLoadedTasks() && popover.hasLoadedCalendars(); }, kWait));
            QCheckBox *event = child<QCheckBox>(&popover, "schedulerCreateEvent");
            event->setChecked(true);
            expectShown(saveClarifyScreenshot(&popover, QStringLiteral("clarify-scheduler-task") + suffix), &popover,
                        {L::Scheduler::scheduleTask(), QStringLiteral("Call Anna"), L::Scheduler::createCalendarEvent()});
        }
        {
            UniversalScheduler popover(SchedulerState::Input{"p1", "Launch", SchedulableType::project, "PROJECT", {}, {}});
            popover.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return popover.hasLoadedTasks(); }, kWait));
            // The project is opened without dates, and picking a day gives the picture a defer
            // date.
            child<QCalendarWidget>(&popover, "schedulerDeferCalendar")->setSelectedDate(QDate(2026, 3, 10));
            expectShown(saveClarifyScreenshot(&popover, QStringLiteral("clarify-scheduler-project") + suffix), &popover,
                        {L::Scheduler::scheduleProject(), QStringLiteral("Launch")});
        }
        {
            CreateCalendarEventSheet sheet({"Work", "Family"}, "Launch");
            sheet.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.hasLoadedDelegates(); }, kWait));
            expectShown(saveClarifyScreenshot(&sheet, QStringLiteral("clarify-event-sheet") + suffix), &sheet,
                        {L::CalendarEvent::newEvent(), QStringLiteral("Launch"), QStringLiteral("Work")});
        }
    }
    // Leaves later tests in the same process with a known theme, not with the light one from the
    // last round.
    ThemeManager::shared().setThemeById(QStringLiteral("tokyo-night"));
}

// A task that already is NEXT without dates (as the clarify sheet makes
// them) can be renamed; making a task NEXT in the editor still asks for a
// date.
TEST_F(ClarifySheets, OnlyMakingATaskNextInTheEditorAsksForADate)
{
    // Replaces the fixture's list before an editor is opened. Neither task has a date, so the two
    // differ only in their state.
    halvornd.setReply("gtd", "tasks", R"({"success":true,"data":[
     {"task_id":"n1","title":"Ask invoice","state":"NEXT"},
     {"task_id":"t2","title":"Buy stamps","state":"TODO"}]})");
    {
        UniversalTaskEditSheet sheet("n1");
        sheet.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
        ASSERT_TRUE(sheet.task().has_value());
        // NEXT without a date gives no warning here, because the task was loaded that way.
        EXPECT_FALSE(child<QLabel>(&sheet, "editorNextWarning")->isVisible());
        QLineEdit *title = child<QLineEdit>(&sheet, "editorTitle");
        title->selectAll();
        QTest::keyClicks(title, "Ask for the invoice");
        QPushButton *save = child<QPushButton>(&sheet, "editorSave");
        // The same missing date does not block the save either, as long as the state is not what
        // changed.
        EXPECT_TRUE(save->isEnabled());
        halvornd.clearRequests();
        QSignalSpy accepted(&sheet, &QDialog::accepted);
        save->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, kWait));
        const QList<QJsonObject> updates = sent(halvornd, QStringLiteral("update"));
        ASSERT_EQ(updates.size(), 1);
        EXPECT_EQ(updates[0]["params"].toObject()["title"].toString(), "Ask for the invoice");
    }
    UniversalTaskEditSheet sheet("t2");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }, kWait));
    child<QToolButton>(&sheet, "editorState-NEXT")->click();
    EXPECT_TRUE(child<QLabel>(&sheet, "editorNextWarning")->isVisible());
    EXPECT_FALSE(child<QPushButton>(&sheet, "editorSave")->isEnabled());
}

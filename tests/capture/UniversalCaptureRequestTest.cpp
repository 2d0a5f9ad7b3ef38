/*
 * Drives the capture sheet through its widgets and checks the exact JSON it sends to two fake
 * daemons, one for tasks and one for calendar events. A typical test opens a loaded sheet, fills
 * in fields, clears the recorded requests so that the loads don't count, presses Create and waits
 * for saveFinished before comparing what was sent. Canned replies set in the fixture supply the
 * areas, projects, calendars and new ids, and a test may replace one before the step that uses it.
 * Two tests call the saver's request builders directly, without a sheet or daemon.
 */
#include "CaptureTestSupport.h"

#include "base/L.h"
#include "capture/CaptureChip.h"
#include "capture/UniversalCaptureSaver.h"
#include "capture/UniversalCaptureSheet.h"
#include "data/ClientTimeLimitScope.h"
#include "data/BridgeClient.h"
#include "data/GTDChangeInfo.h"
#include "data/HalvornClient.h"
#include "data/TimeZoneScope.h"
#include "kit/RepeatPickerView.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>

namespace {

// Holds both fake daemons, with counters for the sheet's callbacks and for change notifications. A
// sheet's callbacks capture the fixture, so a sheet must not outlive it; the tests keep each one
// in a local variable.
class UniversalCaptureRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a fake
        // that is not listening.
        ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
        ASSERT_TRUE(bridge.isListening()) << bridge.error().toStdString();
        // Work is listed first but has the higher sort_order, so a menu that kept the reply's
        // order would be noticed.
        halvornd.setReply("config", "get", jsonObject(R"({"success":true,"data":{"areas":[
            {"id":"work","name":"Work","icon":"W","sort_order":2},{"id":"home","name":"Home","icon":"H","sort_order":1}]}})"));
        // One project per area, so that filtering by area shows; the "[1/3]" in the first title
        // must not reach the menu.
        halvornd.setReply("gtd", "projects", jsonObject(R"({"success":true,"data":[
            {"task_id":"p-site","title":"Launch site [1/3]","area_id":"work"},{"task_id":"p-shed","title":"Shed","area_id":"home"}]})"));
        halvornd.setReply("gtd", "tags", jsonObject(R"({"success":true,"data":["work","errand"]})"));
        // T1 is the id that later requests of the same save must carry as task_id.
        halvornd.setReply("gtd", "create", jsonObject(R"({"success":true,"data":{"task_id":"T1","id":"T1"}})"));
        // Answers commands without a reply of their own, such as the update and refile requests
        // that follow a create.
        halvornd.setDefaultReply(R"({"success":true,"data":{"task_id":"T1","changed":true}})");
        bridge.setReply("calendar", "calendars", jsonObject(R"({"success":true,"data":{"calendars":[
            {"id":"c-home","title":"Home"},{"id":"c-work","title":"Work"}]}})"));
        bridge.setReply("calendar", "create", jsonObject(R"({"success":true,"data":{"id":"E1"}})"));
        // Counts only posts with an empty userInfo; those that carry details are ignored.
        NotificationCenter::instance().observe(gtdDataDidChange, &observer, [this](const Notification &n) {
            if (n.userInfo.isEmpty())
                ++ownPosts;
        });
    }

    // A sheet shown and loaded, with its callbacks counted.
    std::unique_ptr<UniversalCaptureSheet> openSheet(bool isProject = false)
    {
        // The sheet is really shown, because the tests ask isVisible(), which is false for any
        // child of a hidden window.
        UniversalCaptureSheet::Options options;
        options.isProject = isProject;
        options.onSave = [this] { ++saves; };
        options.onCancel = [this] { ++cancels; };
        auto sheet = std::make_unique<UniversalCaptureSheet>(std::move(options));
        QSignalSpy loaded(sheet.get(), &UniversalCaptureSheet::loaded);
        sheet->show();
        // Tasks' choices and calendars have separate loading flags, so both must clear before a
        // test touches the menus. This is an EXPECT because GoogleTest's ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return !sheet->isLoading() && !sheet->isLoadingCalendars(); }));
        return sheet;
    }

    // Members are built in this order, so the time zone and the temporary home are in place before
    // the socket paths are asked for and the fakes start; destruction runs the other way round.
    TimeZoneScope zone{"Europe/Copenhagen"};
    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
    FakeDaemon bridge{BridgeClient::socketPath()};
    QObject observer;
    int ownPosts = 0;
    int saves = 0;
    int cancels = 0;
};

// Fills in nearly every optional field to show how one save is split: title, state, tags and
// scheduled date go in the create, focus, effort and repeat in an update, and the event goes to
// the bridge.
TEST_F(UniversalCaptureRequests, TaskWithFocusEffortWeeklyRepeatTagAndEvent)
{
    auto sheet = openSheet();
    UniversalCaptureSheet *s = sheet.get();
    findNamed<QLineEdit>(s, "captureTitle")->setText("  Water the plants ");
    findNamed<QAbstractButton>(s, "stateChip:NEXT")->click();
    findNamed<QToolButton>(s, "focusSwitch")->click();
    ASSERT_TRUE(chooseMenuEntry(findNamed<QToolButton>(s, "effortButton"), "1h"));
    findNamed<QToolButton>(s, "advancedToggle")->click();
    auto *picker = findNamed<RepeatPickerView>(s, "repeatPicker");
    findNamed<QCheckBox>(picker, "repeatEnabled")->click();
    findNamed<QToolButton>(picker, "repeatDay1")->click();
    auto *tagField = findNamed<QLineEdit>(s, "newTagField");
    // The tag is sent as "@errand": the blanks around it are dropped and the capital is lowered.
    tagField->setText(" @Errand ");
    QTest::keyClick(tagField, Qt::Key_Return);
    findNamed<QCheckBox>(s, "deferCheck")->click();
    findNamed<QDateEdit>(s, "deferDate")->setDate(QDate(2030, 5, 6));
    findNamed<QCheckBox>(s, "createEventCheck")->click();
    auto *calendars = findNamed<QComboBox>(s, "calendarMenu");
    // Looked up by id, so the test does not depend on the calendar's row in the menu.
    calendars->setCurrentIndex(calendars->findData("c-work"));
    findNamed<QTimeEdit>(s, "eventTime")->setTime(QTime(14, 30));
    auto *duration = findNamed<QComboBox>(s, "eventDuration");
    duration->setCurrentIndex(duration->findData(30));
    // Forgets the requests made while loading, so that the sizes and indexes below count the save
    // alone.
    halvornd.clearRequests();
    bridge.clearRequests();

    QSignalSpy finished(s, &UniversalCaptureSheet::saveFinished);
    findNamed<QPushButton>(s, "createButton")->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.first().first().toBool());

    const QList<QJsonObject> sent = withoutRequestIds(halvornd.requestObjects());
    ASSERT_EQ(sent.size(), 2);
    // The title keeps its outer blanks, unlike the tag, and the scheduled day is sent as a plain
    // date without time or zone.
    EXPECT_EQ(sent[0], jsonObject(R"({"module":"gtd","cmd":"create","params":{
        "title":"  Water the plants ","state":"NEXT","tags":["@errand"],"scheduled":"2030-05-06"}})"));
    // The task_id comes from the create's reply, so this request can't be sent before that reply
    // is in. "1h" becomes "1:00" and repeatDay1 becomes "monday".
    EXPECT_EQ(sent[1], jsonObject(R"({"module":"gtd","cmd":"update","params":{"task_id":"T1","focus":true,
        "props":{"Effort":"1:00","RECUR":"weekly","RECUR_FROM":"scheduled","RECUR_DAY":"monday"}}})"));
    // The event carries the save's request id too, so that a retry after a
    // time-out does not make it twice.
    ASSERT_EQ(bridge.requestObjects().size(), 1);
    // Read from the raw request, since the next line strips the id before comparing.
    EXPECT_FALSE(bridge.requestObjects()[0].value("request_id").toString().isEmpty());
    const QList<QJsonObject> events = withoutRequestIds(bridge.requestObjects());
    // 14:30 in Copenhagen in May is UTC+2, hence 12:30Z, and 30 minutes later is 13:00Z. The notes
    // link the event to the task by its id.
    EXPECT_EQ(events[0], jsonObject(R"({"module":"calendar","cmd":"create","params":{
        "title":"  Water the plants ","calendar":"Work","calendar_id":"c-work",
        "start":"2030-05-06T12:30:00Z","end":"2030-05-06T13:00:00Z","all_day":false,"notes":"Task: T1"}})"));
    // One save posts once, although it made two writes to halvornd and one to the bridge.
    EXPECT_EQ(ownPosts, 1);
    EXPECT_EQ(saves, 1);
    // A successful save calls onCancel as well as onSave, so onCancel alone does not mean that the
    // user gave up.
    EXPECT_EQ(cancels, 1);
}

// With no focus, effort or repeat set, the save goes straight from the create to the two filing
// requests.
TEST_F(UniversalCaptureRequests, PlainTaskSendsNoUpdateAndFilesIntoAreaAndProject)
{
    auto sheet = openSheet();
    UniversalCaptureSheet *s = sheet.get();
    auto *areas = findNamed<QComboBox>(s, "areaMenu");
    // Home (sort order 1) comes before Work; the Inbox entry first.
    EXPECT_EQ(areas->itemText(1), "H Home");
    // The project menu stays hidden until an area is chosen.
    EXPECT_FALSE(findNamed<QWidget>(s, "projectSection")->isVisible());
    areas->setCurrentIndex(areas->findData("work"));
    // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex, so the
    // test emits it itself.
    Q_EMIT areas->activated(areas->currentIndex());
    auto *projects = findNamed<QComboBox>(s, "projectMenu");
    EXPECT_TRUE(projects->isVisible());
    // The leading entry plus Launch site; Shed belongs to Home and is left out.
    ASSERT_EQ(projects->count(), 2);
    EXPECT_EQ(projects->itemText(1), "Launch site");
    projects->setCurrentIndex(1);
    Q_EMIT projects->activated(1);
    auto *title = findNamed<QLineEdit>(s, "captureTitle");
    // The line break is sent as a single space, which keeps the title on one line.
    title->setText("Line one\nline two");
    halvornd.clearRequests();
    bridge.clearRequests();
    QSignalSpy finished(s, &UniversalCaptureSheet::saveFinished);
    // Return in the title field saves, just as the Create button does.
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    const QList<QJsonObject> sent = withoutRequestIds(halvornd.requestObjects());
    ASSERT_EQ(sent.size(), 3);
    // Area and project are not part of a task's create; they follow as separate requests, area
    // first, both using the new task's id.
    EXPECT_EQ(sent[0], jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Line one line two","state":"TODO"}})"));
    EXPECT_EQ(sent[1], jsonObject(R"({"module":"gtd","cmd":"refile_to_area","params":{"task_id":"T1","area_id":"work"}})"));
    EXPECT_EQ(sent[2], jsonObject(R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"T1","project_id":"p-site"}})"));
    EXPECT_TRUE(bridge.requestObjects().isEmpty());
}

// The choice is dropped for good: going back to Work does not bring p-site back, and the menu
// stands on its first entry again.
TEST_F(UniversalCaptureRequests, AreaChangeClearsAProjectOfAnotherArea)
{
    auto sheet = openSheet();
    UniversalCaptureSheet *s = sheet.get();
    auto *areas = findNamed<QComboBox>(s, "areaMenu");
    auto chooseArea = [&](const QString &id) {
        areas->setCurrentIndex(areas->findData(id));
        Q_EMIT areas->activated(areas->currentIndex());
    };
    chooseArea("work");
    auto *projects = findNamed<QComboBox>(s, "projectMenu");
    projects->setCurrentIndex(projects->findData("p-site"));
    Q_EMIT projects->activated(projects->currentIndex());
    EXPECT_EQ(s->input().projectId, "p-site");
    chooseArea("home");
    EXPECT_EQ(s->input().projectId, "");
    chooseArea("work");
    EXPECT_EQ(s->input().projectId, "");
    EXPECT_EQ(projects->currentIndex(), 0);
}

// A project named in place of the project menu is made in the chosen area,
// then chosen in the menu as read again, and the task is filed into it.
TEST_F(UniversalCaptureRequests, NewProjectIsMadeInTheAreaAndChosenForTheTask)
{
    auto sheet = openSheet();
    UniversalCaptureSheet *s = sheet.get();
    auto *areas = findNamed<QComboBox>(s, "areaMenu");
    areas->setCurrentIndex(areas->findData("work"));
    Q_EMIT areas->activated(areas->currentIndex());
    auto *projects = findNamed<QComboBox>(s, "projectMenu");
    findNamed<QToolButton>(s, "newProjectButton")->click();
    auto *naming = findNamed<QLineEdit>(s, "newProjectTitle");
    EXPECT_TRUE(naming->isVisible());
    naming->setText("Plant the hedge");
    // Both replies are swapped before the click, since the sheet creates the project and then
    // reads the list again; the new list must hold P9 for the menu to choose it.
    halvornd.setReply("gtd", "create", jsonObject(R"({"success":true,"data":{"task_id":"P9","id":"P9"}})"));
    halvornd.setReply("gtd", "projects", jsonObject(R"({"success":true,"data":[
        {"task_id":"p-site","title":"Launch site [1/3]","area_id":"work"},{"task_id":"P9","title":"Plant the hedge","area_id":"work"}]})"));
    halvornd.clearRequests();
    findNamed<QPushButton>(s, "newProjectCreate")->click();
    // The naming field hides once the project is made, which serves here as the sign that the work
    // is done.
    ASSERT_TRUE(waitUntil([&] { return !naming->isVisible(); }));
    EXPECT_TRUE(findNamed<QLabel>(s, "captureError")->isHidden());
    EXPECT_EQ(projects->currentData().toString(), "P9");
    EXPECT_EQ(projects->currentText(), "Plant the hedge");
    // The leading entry, Launch site and the new project.
    EXPECT_EQ(projects->count(), 3);
    EXPECT_TRUE(naming->text().isEmpty());
    // Filtered by command, because reading the projects again is recorded as well.
    const QList<QJsonObject> made = withoutRequestIds(requestsFor(halvornd.requestObjects(), "gtd", "create"));
    ASSERT_EQ(made.size(), 1);
    // Unlike a task, a project carries its area in the create itself.
    EXPECT_EQ(made[0], jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Plant the hedge","state":"PROJECT","area_id":"work"}})"));

    // Back to T1, so that the task's id differs from the project's P9 and a mix-up of the two
    // would show in the refile request.
    halvornd.setReply("gtd", "create", jsonObject(R"({"success":true,"data":{"task_id":"T1","id":"T1"}})"));
    findNamed<QLineEdit>(s, "captureTitle")->setText("Buy hedge plants");
    halvornd.clearRequests();
    QSignalSpy finished(s, &UniversalCaptureSheet::saveFinished);
    findNamed<QPushButton>(s, "createButton")->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.first().first().toBool());
    const QList<QJsonObject> filed = withoutRequestIds(requestsFor(halvornd.requestObjects(), "gtd", "refile_task"));
    EXPECT_EQ(filed, QList<QJsonObject>({jsonObject(
                         R"({"module":"gtd","cmd":"refile_task","params":{"task_id":"T1","project_id":"P9"}})")}));
}

// A project form lacks the project menu, effort and focus. With no area chosen, area_id is still
// sent, as an empty string.
TEST_F(UniversalCaptureRequests, ProjectWithoutAreaGoesWhereHalvorndPutsProjects)
{
    auto sheet = openSheet(true);
    UniversalCaptureSheet *s = sheet.get();
    EXPECT_EQ(findNamed<QLabel>(s, "captureHeading")->text(), "New Project");
    // Uses findChild directly because findNamed reports a failure when the widget does not exist.
    EXPECT_EQ(s->findChild<QWidget *>("projectMenu"), nullptr);
    EXPECT_EQ(s->findChild<QWidget *>("effortButton"), nullptr);
    EXPECT_EQ(s->findChild<QWidget *>("focusSwitch"), nullptr);
    findNamed<QLineEdit>(s, "captureTitle")->setText("Garden");
    findNamed<QLineEdit>(s, "captureOutcome")->setText("Beds planted");
    findNamed<QCheckBox>(s, "evergreenCheck")->click();
    findNamed<QCheckBox>(s, "dueCheck")->click();
    findNamed<QDateEdit>(s, "dueDate")->setDate(QDate(2030, 3, 1));
    halvornd.clearRequests();
    QSignalSpy finished(s, &UniversalCaptureSheet::saveFinished);
    findNamed<QPushButton>(s, "createButton")->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    const QList<QJsonObject> sent = withoutRequestIds(halvornd.requestObjects());
    ASSERT_EQ(sent.size(), 2);
    // The deadline is local midnight written in UTC: 1 March 00:00 in Copenhagen, at UTC+1, is 28
    // February 23:00Z.
    EXPECT_EQ(sent[0], jsonObject(R"({"module":"gtd","cmd":"create","params":{"title":"Garden","state":"PROJECT",
        "area_id":"","outcome":"Beds planted","deadline":"2030-02-28T23:00:00Z"}})"));
    EXPECT_EQ(sent[1], jsonObject(R"({"module":"gtd","cmd":"update","params":{"task_id":"T1","props":{"EVERGREEN":"t"}}})"));
}

// A refused create ends the save: no follow-up, no callback and no notification, and the button is
// enabled again for another try.
TEST_F(UniversalCaptureRequests, RefusedCreationKeepsTheFormOpenWithItsText)
{
    halvornd.setReply("gtd", "create", jsonObject(R"({"success":false,"error":"Disk full"})"));
    auto sheet = openSheet();
    UniversalCaptureSheet *s = sheet.get();
    auto *title = findNamed<QLineEdit>(s, "captureTitle");
    title->setText("Keep me");
    // Focus would normally cause an update, so the missing update below shows that the refusal
    // stopped it.
    findNamed<QToolButton>(s, "focusSwitch")->click();
    halvornd.clearRequests();
    QSignalSpy finished(s, &UniversalCaptureSheet::saveFinished);
    findNamed<QPushButton>(s, "createButton")->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(requestsFor(halvornd.requestObjects(), "gtd", "update").size(), 0);
    EXPECT_EQ(title->text(), "Keep me");
    EXPECT_TRUE(findNamed<QLabel>(s, "captureError")->isVisible());
    EXPECT_TRUE(findNamed<QPushButton>(s, "createButton")->isEnabled());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(ownPosts, 0);
}

TEST_F(UniversalCaptureRequests, CreateNeedsMoreThanBlanksAndEscapeCancels)
{
    auto sheet = openSheet();
    UniversalCaptureSheet *s = sheet.get();
    auto *title = findNamed<QLineEdit>(s, "captureTitle");
    auto *create = findNamed<QPushButton>(s, "createButton");
    EXPECT_FALSE(create->isEnabled());
    // Blanks and tabs count as empty; one other character is enough to enable Create.
    title->setText(" \t ");
    EXPECT_FALSE(create->isEnabled());
    title->setText(" x");
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(findNamed<CaptureChip>(s, "stateChip:TODO")->isSelected());
    EXPECT_FALSE(findNamed<CaptureChip>(s, "stateChip:NEXT")->isSelected());
    EXPECT_FALSE(findNamed<QWidget>(s, "calendarSection")->isVisible());
    // The calendar section appears once the task has a date, here a due date.
    findNamed<QCheckBox>(s, "dueCheck")->click();
    EXPECT_TRUE(findNamed<QWidget>(s, "calendarSection")->isVisible());
    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(saves, 0);
}

TEST(UniversalCaptureSaver, CalendarEventNeedsACalendarAndADate)
{
    // Set before any QDateTime is built, because those below are in local time.
    TimeZoneScope zone("Europe/Copenhagen");
    UniversalCaptureInput input;
    input.title = "Dentist";
    input.createCalendarEvent = true;
    input.calendars = {CalendarInfo::fromJson(jsonObject(R"({"id":"c1","title":"Home"})"))};
    EXPECT_FALSE(UniversalCaptureSaver::calendarEvent(input, "T").has_value()); // no calendar, no date
    input.calendarId = "c1";
    EXPECT_FALSE(UniversalCaptureSaver::calendarEvent(input, "T").has_value()); // no date
    input.hasDeadline = true;
    input.deadline = QDateTime(QDate(2030, 1, 10), QTime(0, 0));
    input.hasScheduled = true;
    input.scheduled = QDateTime(QDate(2030, 1, 8), QTime(0, 0));
    // A duration of 0 asks for an all-day event, whose start and end are the same instant:
    // midnight on 8 January in Copenhagen, 23:00Z the day before.
    input.eventDuration = 0;
    const auto allDay = UniversalCaptureSaver::calendarEvent(input, "T");
    ASSERT_TRUE(allDay.has_value());
    // The scheduled date wins; an all-day event is its local day.
    EXPECT_EQ(allDay->value("start").toString(), "2030-01-07T23:00:00Z");
    EXPECT_EQ(allDay->value("end").toString(), "2030-01-07T23:00:00Z");
    EXPECT_TRUE(allDay->value("all_day").toBool());
    // Calendar and dates are still filled in, so the switch alone decides here.
    input.createCalendarEvent = false;
    EXPECT_FALSE(UniversalCaptureSaver::calendarEvent(input, "T").has_value());
}

// An empty result means that no update request is needed.
TEST(UniversalCaptureSaver, FollowUpOnlyWhenSomethingIsAdded)
{
    UniversalCaptureInput input;
    EXPECT_FALSE(UniversalCaptureSaver::followUpUpdate(input, "T").has_value());
    input.isFocus = true;
    EXPECT_EQ(*UniversalCaptureSaver::followUpUpdate(input, "T"), jsonObject(R"({"task_id":"T","focus":true})"));
    // Focus switched off leaves the key out altogether rather than sending false.
    input.isFocus = false;
    // Without a chosen day RECUR_DAY is left out, and an interval of 1 gives plain "weekly".
    input.repeat.enabled = true; // weekly, interval 1, no day
    EXPECT_EQ(*UniversalCaptureSaver::followUpUpdate(input, "T"),
              jsonObject(R"({"task_id":"T","props":{"RECUR":"weekly","RECUR_FROM":"scheduled"}})"));
}

} // namespace

// The sheet's new project, created while halvornd does not answer: the sheet
// says the project may still be created (not that it was not); Create
// pressed again repeats the create's request id, which halvornd answers with
// the first outcome.
TEST_F(UniversalCaptureRequests, NewProjectRetriedAfterNoAnswerRepeatsItsRequestId)
{
    auto sheet = openSheet();
    UniversalCaptureSheet *s = sheet.get();
    auto *areas = findNamed<QComboBox>(s, "areaMenu");
    areas->setCurrentIndex(areas->findData("work"));
    Q_EMIT areas->activated(areas->currentIndex());
    findNamed<QToolButton>(s, "newProjectButton")->click();
    auto *title = findNamed<QLineEdit>(s, "newProjectTitle");
    title->setText("Plant the hedge");
    // Shortened only after the sheet has loaded, so the loads ran under the usual limit and just
    // the held creates run into this one.
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, std::chrono::milliseconds(600)};
    halvornd.holdReplies(true);
    QStringList ids;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Cleared on each round, so that first() below is this attempt's request and not the
        // earlier one.
        halvornd.clearRequests();
        findNamed<QPushButton>(s, "newProjectCreate")->click();
        // Shows that the click started a request; without it, the wait for the field to be enabled
        // could pass before anything was sent.
        ASSERT_FALSE(title->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return title->isEnabled(); }));
        // A held request is recorded once received; a barrier would be held too.
        ASSERT_TRUE(waitUntil([&] { return !requestsFor(halvornd.requestObjects(), "gtd", "create").isEmpty(); }));
        ids << requestsFor(halvornd.requestObjects(), "gtd", "create").first().value("request_id").toString();
        EXPECT_EQ(findNamed<QLabel>(s, "captureError")->text(), L::Capture::projectUnanswered());
    }
    // Two missing ids would also be equal, so the first is checked on its own.
    EXPECT_FALSE(ids.first().isEmpty());
    EXPECT_EQ(ids.first(), ids.last());
    halvornd.holdReplies(false);
    limit.restore();
}

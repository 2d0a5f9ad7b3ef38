/*
 * Checks the scheduler's logic without its widgets: when a change can be applied, what request
 * JSON it gives, and how repetitions, calendar events and project warnings are derived. Most tests
 * open a SchedulerState at a fixed clock, set its fields directly or through the pick methods, and
 * compare the parameters it returns. QJsonObject keeps its keys sorted, so the expected compact
 * JSON lists them alphabetically, whatever order they were inserted in. The project tests first
 * turn JSON rows into tasks, then analyse those and hand the result to a state.
 */
#include "ClarifyTestSupport.h"

#include "clarify/ProjectTaskInfo.h"
#include "clarify/RecurrenceFrequency.h"
#include "clarify/SchedulableType.h"
#include "base/L.h"
#include "clarify/SchedulerState.h"
#include "clarify/TaskDateAnalysis.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"

#include <QLocale>

namespace {

SchedulerState::Input taskInput(const QString &state, std::optional<QDateTime> defer = std::nullopt,
                                std::optional<QDateTime> due = std::nullopt)
{
    return SchedulerState::Input{"t1", "Call Anna", SchedulableType::task, state, defer, due};
}

// The same clock goes to the constructor and to loadCurrentValues, so both agree on what today is.
// The default, 1 March 2026 at 10:00, keeps the expected days independent of the day the tests
// run.
SchedulerState opened(const SchedulerState::Input &input, const QDateTime &now = QDateTime(QDate(2026, 3, 1), QTime(10, 0)))
{
    SchedulerState s(input, now);
    s.loadCurrentValues(now);
    return s;
}

// Rows for tasksOfProject with "p1", which keeps a, b, c and f. Row d names another project. In e
// the empty project_id counts as given, so the PROJECT property is not consulted; f has no
// project_id and falls back to that property. Row g is dropped for want of a title.
QJsonArray projectRows()
{
    return QJsonArray{
        jsonObject(R"({"task_id":"a","title":"Draft","state":"NEXT","project_id":"p1","scheduled":"2026-03-03"})"),
        jsonObject(R"({"task_id":"b","title":"Review","state":"todo","project_id":"p1","deadline":"2026-03-20"})"),
        jsonObject(R"({"task_id":"c","title":"Kickoff","state":"DONE","project_id":"p1","scheduled":"2026-03-01"})"),
        jsonObject(R"({"task_id":"d","title":"Elsewhere","state":"NEXT","project_id":"p2","scheduled":"2026-01-01"})"),
        jsonObject(R"({"task_id":"e","title":"Empty id wins","state":"NEXT","project_id":"","properties":{"PROJECT":"p1"}})"),
        jsonObject(R"({"task_id":"f","title":"By property","state":"WAITING","properties":{"PROJECT":"p1"}})"),
        jsonObject(R"({"task_id":"g","state":"NEXT","project_id":"p1"})")};
}

} // namespace

// Both lookups are case-sensitive, but the spellings differ: frequencies are capitalised,
// schedulable types are lower case. The repetition requests further down carry "daily" in lower
// case, so the raw value is not what is sent.
TEST(SchedulerEnums, RawValues)
{
    EXPECT_EQ(recurrenceFrequencyRawValue(RecurrenceFrequency::daily), "Daily");
    EXPECT_EQ(recurrenceFrequencyFromRawValue("Yearly"), RecurrenceFrequency::yearly);
    EXPECT_FALSE(recurrenceFrequencyFromRawValue("daily"));
    EXPECT_EQ(schedulableTypeFromRawValue("project"), SchedulableType::project);
    EXPECT_FALSE(schedulableTypeFromRawValue("Project"));
}

TEST(SchedulerStateTest, ApplyIsPossibleForAChangeOrADate)
{
    struct Case { const char *objectState; SchedulableType type; const char *chosen; bool defer; bool due; bool can; };
    // The third and fourth rows belong together: a change to NEXT needs a defer date, and a due
    // date does not stand in for it. For a project, by type or by the state "PROJECT", the chosen
    // state counts for nothing and only a date makes apply possible.
    const Case cases[] = {
        {"TODO", SchedulableType::task, "TODO", false, false, false},
        {"TODO", SchedulableType::task, "WAITING", false, false, true},
        {"TODO", SchedulableType::task, "NEXT", false, true, false},
        {"TODO", SchedulableType::task, "NEXT", true, false, true},
        {"TODO", SchedulableType::task, "TODO", false, true, true},
        {"PROJECT", SchedulableType::task, "TODO", false, false, false},
        {"", SchedulableType::project, "NEXT", false, false, false},
        {"", SchedulableType::project, "", true, false, true},
        {"project", SchedulableType::task, "TODO", false, false, true}, // lower case is not a project
    };
    for (const Case &c : cases) {
        SchedulerState s = opened(SchedulerState::Input{"t1", "x", c.type, c.objectState, {}, {}});
        // Written directly instead of through pickState, which switches the defer date on for
        // NEXT; the row alone decides the combination.
        s.selectedState = c.chosen;
        s.deferEnabled = c.defer;
        s.dueEnabled = c.due;
        EXPECT_EQ(s.canApply(), c.can) << c.objectState << " " << c.chosen;
    }
}

TEST(SchedulerStateTest, OpeningSwitchesNoDateOnAndReadsTimes)
{
    TimeZoneScope scope("Europe/Copenhagen");
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    SchedulerState none = opened(taskInput("TODO"), now);
    EXPECT_FALSE(none.deferEnabled);
    EXPECT_FALSE(none.dueEnabled);
    EXPECT_EQ(none.deferTime, QTime(9, 0));
    EXPECT_EQ(none.dueTime, QTime(17, 0));
    EXPECT_EQ(none.selectedState, "TODO");

    // A time of 00:00 means that the day has no time: the defer date is sent as a bare day. One
    // minute past midnight already counts as a time, so the due date goes out with 00:01.
    const SchedulerState midnight =
        opened(taskInput("TODO", QDateTime(QDate(2026, 3, 4), QTime(0, 0)), QDateTime(QDate(2026, 3, 6), QTime(0, 1))), now);
    EXPECT_TRUE(midnight.deferEnabled);
    EXPECT_FALSE(midnight.deferTimeEnabled);
    EXPECT_TRUE(midnight.dueTimeEnabled);
    EXPECT_EQ(midnight.dueTime, QTime(0, 1));
    EXPECT_EQ(midnight.applyParams()["scheduled"], "2026-03-04");
    EXPECT_EQ(midnight.applyParams()["deadline"], "2026-03-06 00:01");

    // Without a due date the due calendar starts at the defer day or today,
    // whichever is later, and stays off.
    const SchedulerState ahead = opened(taskInput("TODO", QDateTime(QDate(2026, 3, 4), QTime(0, 0))), now);
    EXPECT_EQ(ahead.dueDate, QDate(2026, 3, 4));
    EXPECT_FALSE(ahead.dueEnabled);
    const SchedulerState past = opened(taskInput("TODO", QDateTime(QDate(2026, 2, 4), QTime(0, 0))), now);
    EXPECT_EQ(past.dueDate, QDate(2026, 3, 1));
}

TEST(SchedulerStateTest, UserPicksSwitchDatesOnAndKeepDueAfterDefer)
{
    SchedulerState s = opened(taskInput("TODO"));
    // Choosing NEXT switches the defer date on by itself, as NEXT cannot be applied without one.
    s.pickState("NEXT");
    EXPECT_TRUE(s.deferEnabled);
    EXPECT_FALSE(s.dueEnabled);

    // The due calendar stood at today, 1 March, which is before the new defer day, so it is pulled
    // forward to 10 March.
    s.pickDeferDate(QDate(2026, 3, 10));
    EXPECT_EQ(s.dueDate, QDate(2026, 3, 10)); // moved along ...
    EXPECT_FALSE(s.dueEnabled);               // ... but not switched on
    s.pickDueDate(QDate(2026, 3, 8));         // earlier than defer: accepted
    EXPECT_TRUE(s.dueEnabled);
    EXPECT_EQ(s.deferDate, QDate(2026, 3, 10));

    s.toggleWeekday(2);
    s.toggleWeekday(2);
    EXPECT_TRUE(s.repeatWeekdays.isEmpty());
}

TEST(SchedulerStateTest, ApplyRequestsOfTheTable)
{
    // TODO without dates changed to NEXT with a defer day of 5 March.
    SchedulerState s = opened(taskInput("TODO"));
    s.pickState("NEXT");
    s.pickDeferDate(QDate(2026, 3, 5));
    // The due calendar has moved along to 5 March, but no deadline is sent because the due date is
    // still off.
    EXPECT_EQ(compactJson(s.applyParams()), R"({"scheduled":"2026-03-05","state":"NEXT","task_id":"t1"})");
    s.deferTimeEnabled = true;
    s.deferTime = QTime(14, 30);
    EXPECT_EQ(s.applyParams()["scheduled"], "2026-03-05 14:30");

    // The chosen NEXT does not reach the request: a project sends its dates but no state.
    SchedulerState project = opened(SchedulerState::Input{"p1", "Launch", SchedulableType::project, "PROJECT", {}, {}});
    project.selectedState = "NEXT";
    project.pickDueDate(QDate(2026, 4, 1));
    EXPECT_EQ(compactJson(project.applyParams()), R"({"deadline":"2026-04-01","task_id":"p1"})");

    SchedulerState waiting = opened(taskInput("TODO"));
    waiting.pickState("WAITING");
    EXPECT_FALSE(waiting.applyParams().contains("props"));
    // Blank text is not trimmed or treated as empty. Only a truly empty field leaves props out.
    waiting.waitingFor = "  ";
    EXPECT_EQ(compactJson(waiting.applyParams()["props"].toObject()), R"({"WAITING_FOR":"  "})");

    // The state stays WAITING, so no state key is sent, yet the text alone is enough for a
    // request.
    SchedulerState same = opened(taskInput("WAITING"));
    same.waitingFor = "Bob";
    EXPECT_EQ(compactJson(same.applyParams()), R"({"props":{"WAITING_FOR":"Bob"},"task_id":"t1"})");

    // Clearing sends both dates as empty strings, even though this project has a due date picked.
    // Leaving a key out would mean no change, not removal.
    EXPECT_EQ(compactJson(project.clearParams()), R"({"deadline":"","scheduled":"","task_id":"p1"})");
}

TEST(SchedulerStateTest, RepetitionIsSentOnlyWhenChanged)
{
    SchedulerState s = opened(taskInput("TODO"));
    s.pickDeferDate(QDate(2026, 3, 5));
    s.repeatEnabled = true; // before the task's repetition is known: nothing goes
    EXPECT_FALSE(s.applyParams().contains("props"));

    // Sets both the controls and the baseline that repetitionChanged compares them with, so
    // nothing differs right after loading. The values arrive as strings: "monday" becomes weekday
    // 1 and "2" the number 2.
    s.loadRepetition(jsonObject(R"({"RECUR":"weekly","RECUR_FROM":"deadline","RECUR_DAY":"monday","RECUR_INTERVAL":"2"})"));
    EXPECT_TRUE(s.repeatEnabled);
    EXPECT_EQ(s.repeatWeekdays, QSet<int>({1}));
    EXPECT_EQ(s.repeatInterval, 2);
    EXPECT_FALSE(s.repetitionChanged());
    EXPECT_FALSE(s.applyParams().contains("props"));

    // The weekdays are now 1 and 4, but the request has room for one RECUR_DAY and still says
    // monday. All four keys go out together, including RECUR_FROM, which did not change.
    s.repeatInterval = 3;
    s.toggleWeekday(4);
    EXPECT_EQ(compactJson(s.applyParams()["props"].toObject()),
              R"({"RECUR":"weekly","RECUR_DAY":"monday","RECUR_FROM":"deadline","RECUR_INTERVAL":"3"})");
    // Switching off blanks all four keys; leaving props out would say that the repetition is
    // unchanged.
    s.repeatEnabled = false;
    EXPECT_EQ(compactJson(s.applyParams()["props"].toObject()),
              R"({"RECUR":"","RECUR_DAY":"","RECUR_FROM":"","RECUR_INTERVAL":""})");

    SchedulerState plain = opened(taskInput("TODO"));
    // An empty object means that the task is known to have no repetition, unlike a state where
    // nothing was loaded. Switching one on is therefore a change, and it can be applied without
    // any date. The untouched interval is sent as an empty string.
    plain.loadRepetition(QJsonObject());
    EXPECT_FALSE(plain.canApply());
    plain.repeatEnabled = true;
    plain.repeatFrequency = RecurrenceFrequency::daily;
    EXPECT_TRUE(plain.canApply());
    EXPECT_EQ(compactJson(plain.applyParams()),
              R"({"props":{"RECUR":"daily","RECUR_DAY":"","RECUR_FROM":"scheduled","RECUR_INTERVAL":""},"task_id":"t1"})");
}

// A repetition the controls cannot hold (halvornd's "hourly") is shown as
// set in the file and never sent, whatever the controls are set to.
TEST(SchedulerStateTest, ARepetitionOnlyTheFileCanExpressIsNeverSent)
{
    SchedulerState s = opened(taskInput("TODO"));
    s.pickDeferDate(QDate(2026, 12, 17));
    s.loadRepetition(jsonObject(R"({"RECUR":"hourly","RECUR_FROM":"completion","RECUR_INTERVAL":"4"})"));
    EXPECT_TRUE(s.repetitionInFile());
    EXPECT_EQ(s.repetitionInFileText(), L::Repeat::everyHoursInFile(4));
    s.repeatInterval = 2;
    s.repeatFrequency = RecurrenceFrequency::daily;
    EXPECT_FALSE(s.repetitionChanged());
    EXPECT_FALSE(s.applyParams().contains("props"));
    // Loading again replaces the earlier result, so the file-only mark goes away. "Weekly" is
    // recognised despite its capital, so case does not matter here, unlike in
    // recurrenceFrequencyFromRawValue.
    s.loadRepetition(jsonObject(R"({"RECUR":"Weekly"})"));
    EXPECT_FALSE(s.repetitionInFile());
}

TEST(SchedulerStateTest, CalendarEventParameters)
{
    TimeZoneScope scope("Europe/Copenhagen");
    SchedulerState s = opened(taskInput("TODO"));
    s.createCalendarEvent = true;
    s.pickDueDate(QDate(2026, 3, 9));
    EXPECT_FALSE(s.calendarEventParams()); // no calendar listed
    // Names and ids are paired by position, and the first calendar is selected when none was:
    // "Work" goes with "c1".
    s.applyCalendars({"Work", "Home"}, {"c1", "c2"});
    EXPECT_EQ(s.selectedCalendar, "Work");
    // With only a due date on and no time, the event covers that whole day, so start and end are
    // both 9 March.
    EXPECT_EQ(compactJson(*s.calendarEventParams()),
              R"({"all_day":true,"calendar":"Work","calendar_id":"c1","end":"2026-03-09","start":"2026-03-09","title":"Call Anna"})");
    s.pickDeferDate(QDate(2026, 3, 5));
    s.deferTimeEnabled = true;
    s.deferTime = QTime(14, 30);
    s.dueTimeEnabled = true;
    // The defer date takes over once it is on, and the due day and its time no longer matter.
    // Copenhagen is one hour ahead of UTC on 5 March, so 14:30 becomes 13:30Z, and the end is one
    // hour later.
    EXPECT_EQ(compactJson(*s.calendarEventParams()),
              R"({"all_day":false,"calendar":"Work","calendar_id":"c1","end":"2026-03-05T14:30:00Z","start":"2026-03-05T13:30:00Z","title":"Call Anna"})");
    // An empty list does not clear the selection made earlier.
    s.applyCalendars({});
    EXPECT_EQ(s.selectedCalendar, "Work");
}

// The preview writes the day as the interface language does, with the year
// when the day falls in another year than today's.
TEST(SchedulerStateTest, PreviewTexts)
{
    const QDate today(2026, 6, 1);
    // The time is passed either way and shows only when the flag after it is true.
    EXPECT_EQ(SchedulerState::formatPreview(QDate(2026, 3, 5), QTime(9, 0), false, today), "Mar 5");
    EXPECT_EQ(SchedulerState::formatPreview(QDate(2026, 3, 5), QTime(9, 0), true, today), "Mar 5 09:00");
    EXPECT_EQ(SchedulerState::formatPreview(QDate(2026, 3, 5), QTime(14, 5), true, today), "Mar 5 14:05");
    EXPECT_EQ(SchedulerState::formatPreview(QDate(2027, 1, 4), QTime(9, 0), false, today), "Jan 4, 2027");
    // A past year is written out just like a coming one.
    EXPECT_EQ(SchedulerState::formatPreview(QDate(2025, 12, 30), QTime(8, 0), true, today), "Dec 30, 2025 08:00");
}

TEST(ProjectDateAnalysis, TheProjectFixture)
{
    TimeZoneScope scope("Europe/Copenhagen");
    const QList<ProjectTaskInfo> tasks = TaskDateAnalysis::tasksOfProject(projectRows(), "p1");
    QStringList ids;
    for (const auto &t : tasks)
        ids << t.id;
    EXPECT_EQ(ids, QStringList({"a", "b", "c", "f"}));

    const TaskDateAnalysis a = TaskDateAnalysis::analyze(tasks.mid(0, 3));
    EXPECT_EQ(a.totalTasks, 3);
    EXPECT_EQ(a.nextCount, 1);
    EXPECT_EQ(a.todoCount, 1);
    EXPECT_EQ(a.waitingCount, 0);
    EXPECT_EQ(a.scheduledCount, 2);
    EXPECT_EQ(a.dueCount, 1);
    EXPECT_EQ(a.earliestDefer->date(), QDate(2026, 3, 1));
    EXPECT_EQ(a.latestDue->date(), QDate(2026, 3, 20));

    // A British locale writes the day before the month, while the warnings below read "Mar 1":
    // they follow the interface language, not the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Opened on 1 February, because the default clock of opened() is 1 March, the very day
    // expected as pre-filled defer date; a match would then prove nothing.
    SchedulerState project(SchedulerState::Input{"p1", "Launch", SchedulableType::project, "PROJECT", {}, {}},
                           QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
    project.loadCurrentValues(QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
    project.applyProjectAnalysis(a);
    EXPECT_EQ(project.deferDate, QDate(2026, 3, 1)); // pre-filled ...
    EXPECT_EQ(project.dueDate, QDate(2026, 3, 20));
    EXPECT_FALSE(project.deferEnabled); // ... but not switched on
    EXPECT_TRUE(project.alignmentWarnings().isEmpty());

    // 10 March is after the earliest task defer and 15 March before the latest task due, so each
    // end gives a warning. The days named are those of the tasks, not of the project.
    project.pickDeferDate(QDate(2026, 3, 10));
    project.pickDueDate(QDate(2026, 3, 15));
    EXPECT_EQ(project.alignmentWarnings(),
              QStringList({"Project starts after task: Mar 1", "Project ends before task due: Mar 20"}));
    // In Danish the warnings and their days read in Danish.
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish);
    // The table is shared by the whole process. The same project object now answers in Danish, so
    // the texts are built at each call; the empty table set afterwards ends the Danish for later
    // tests.
    LanguageManager::setActiveTable(*danish);
    EXPECT_EQ(project.alignmentWarnings(), QStringList({QStringLiteral("Projektet starter efter opgaven: 1. mar."),
                                                        QStringLiteral("Projektet slutter før opgavens frist: 20. mar.")}));
    LanguageManager::setActiveTable(StringTable());
    // Dates equal to the tasks' own limits give no warning.
    project.pickDeferDate(QDate(2026, 3, 1));
    project.pickDueDate(QDate(2026, 3, 20));
    EXPECT_TRUE(project.alignmentWarnings().isEmpty());
    QLocale::setDefault(QLocale::system());

    SchedulerState onlyDue(SchedulerState::Input{"p1", "Launch", SchedulableType::project, "PROJECT", {}, {}});
    onlyDue.loadCurrentValues();
    // This state was loaded with the real clock, so its defer day is remembered here instead of
    // being written as a fixed date.
    const QDate before = onlyDue.deferDate;
    onlyDue.applyProjectAnalysis(TaskDateAnalysis::analyze({{"b", "Review", "TODO", {}, QDateTime(QDate(2026, 5, 1), QTime(0, 0))}}));
    // Switches on only the dates that the analysis has. The single task has a due date and no
    // defer date, so the defer side keeps both its day and its off switch.
    onlyDue.useTaskDates();
    EXPECT_TRUE(onlyDue.dueEnabled);
    EXPECT_EQ(onlyDue.dueDate, QDate(2026, 5, 1));
    EXPECT_FALSE(onlyDue.deferEnabled);
    EXPECT_EQ(onlyDue.deferDate, before);

    const TaskDateAnalysis empty = TaskDateAnalysis::analyze({});
    EXPECT_EQ(empty.totalTasks, 0);
    EXPECT_FALSE(empty.earliestDefer || empty.latestDue);
}

TEST(ProjectDateAnalysis, TaskDatesAreReadInEveryZone)
{
    for (const char *zone : kClarifyZones) {
        SCOPED_TRACE(zone);
        TimeZoneScope scope(zone);
        // Built inside the scope, so that local time means the zone under test.
        const QDateTime localMidnight(QDate(2026, 3, 5), QTime(0, 0), Qt::LocalTime);
        EXPECT_EQ(ProjectTaskInfo::parseTaskDate("2026-03-05"), localMidnight);
        EXPECT_EQ(ProjectTaskInfo::parseTaskDate("2026-03-05 14:30"), QDateTime(QDate(2026, 3, 5), QTime(14, 30), Qt::LocalTime));
        // Midnight shows a wrong offset best: an hour too early would already give 4 March.
        EXPECT_EQ(ProjectTaskInfo::parseTaskDate(replyInstant(QDate(2026, 3, 5), QTime(0, 0)))->date(), QDate(2026, 3, 5));
        EXPECT_EQ(ProjectTaskInfo::parseTaskDate(replyInstant(QDate(2026, 3, 5), QTime(14, 30)))->time(), QTime(14, 30));
        // The brackets and the weekday of an Org timestamp are skipped; text that is no date gives
        // an empty result.
        EXPECT_EQ(ProjectTaskInfo::parseTaskDate("<2026-03-05 Thu 09:15>"), QDateTime(QDate(2026, 3, 5), QTime(9, 15), Qt::LocalTime));
        EXPECT_FALSE(ProjectTaskInfo::parseTaskDate("next week"));
    }
}

/*
 * Checks how calendar events, project rows and task rows become what the agenda shows for one day.
 * The first tests pass hand-built values to the rule functions and compare plain strings, flags or
 * numbers. The last two drive a view model whose loader and notion of today are replaced, so the
 * data comes from the test itself. Loads there run off the main thread and count only once
 * published, so these tests wait on publishedPasses() before they read day().
 */
#include "platform/Dispatch.h"
#include "review/AgendaDay.h"
#include "review/AgendaLoader.h"
#include "review/AgendaRules.h"
#include "review/AgendaViewModel.h"

#include <QJsonArray>
#include <atomic>
#include <QJsonDocument>
#include <QThread>
#include <QThreadPool>
#include <QTest>
#include <gtest/gtest.h>

namespace AgendaRulesTest {

const QDate kDay(2026, 3, 10);

// Builds times in the system's zone relative to kDay. dayOffset moves whole calendar days, so
// at(0, 0, 0, 1) is the midnight that closes kDay and at(22, 0, 0, -1) is ten the evening before.
QDateTime at(int hour, int minute = 0, int second = 0, int dayOffset = 0)
{
    return QDateTime(kDay.addDays(dayOffset), QTime(hour, minute, second), Qt::LocalTime);
}

// The title doubles as the id, so events left with the default title share the id "E". The
// unsorted case below expects both of its events to block time, so the slot rule must not drop
// events by id.
CalendarEvent event(const QDateTime &start, const QDateTime &end, bool allDay = false, const QString &title = "E")
{
    CalendarEvent e;
    e.id = title;
    e.title = title;
    e.startDate = start;
    e.endDate = end;
    e.isAllDay = allDay;
    return e;
}

// Joins the shown text and the minute count, as in "09:00 - 12:00 180", so one comparison covers
// each slot's position, length and place in the list.
QStringList ranges(const QList<FreeTimeSlot> &slots)
{
    QStringList out;
    for (const FreeTimeSlot &s : slots)
        out << s.timeRange() + QStringLiteral(" ") + QString::number(s.durationMinutes);
    return out;
}

struct SlotCase
{
    const char *name;
    QList<CalendarEvent> events;
    QStringList expected;
};

// In the nested case 10:30 to 10:45 lies inside 10:00 to 11:00, so free time must resume at 11:00;
// going by the last event's end would open a slot at 10:45. Gaps are measured with their seconds:
// 29m59s gives nothing, 30 minutes gives a slot.
TEST(AgendaFreeTime, TableOfWorkingDays)
{
    // The figures assume a working day of 09:00 to 18:00, 540 minutes, so an event from 12:00 to
    // 13:00 leaves 180 before it and 300 after. An empty list gives no slot at all, while a list
    // holding just all-day events or another day's events gives the full 540.
    const QList<SlotCase> cases = {
        {"no events at all is no free time", {}, {}},
        {"only all-day events leave the whole day", {event(at(0), at(0, 0, 0, 1), true)}, {"09:00 - 18:00 540"}},
        {"one hour at noon", {event(at(12), at(13))}, {"09:00 - 12:00 180", "13:00 - 18:00 300"}},
        {"an event from before nine", {event(at(8), at(9, 20))}, {"09:20 - 18:00 520"}},
        {"ten minutes is no slot", {event(at(9, 10), at(10))}, {"10:00 - 18:00 480"}},
        {"a nested event keeps the cursor", {event(at(10), at(11)), event(at(10, 30), at(10, 45))},
         {"09:00 - 10:00 60", "11:00 - 18:00 420"}},
        {"running past six", {event(at(17, 40), at(19))}, {"09:00 - 17:40 520"}},
        {"covering the day", {event(at(6), at(20))}, {}},
        {"29m59s is no slot", {event(at(9, 29, 59), at(18))}, {}},
        {"exactly 30 minutes is a slot", {event(at(9, 30), at(18))}, {"09:00 - 09:30 30"}},
        {"another day's events leave the whole day", {event(at(10, 0, 0, -1), at(11, 0, 0, -1))}, {"09:00 - 18:00 540"}},
        {"an overnight event from the evening before", {event(at(22, 0, 0, -1), at(10))}, {"10:00 - 18:00 480"}},
        {"unsorted events", {event(at(15), at(16)), event(at(10), at(11))},
         {"09:00 - 10:00 60", "11:00 - 15:00 240", "16:00 - 18:00 120"}},
    };
    for (const SlotCase &c : cases)
        EXPECT_EQ(ranges(AgendaRules::freeTimeSlots(c.events, kDay)), c.expected) << c.name;
}

// Ids are not derived from the times: equal input gives different ids on a second call, so an id
// kept from an earlier result does not find the slot again.
TEST(AgendaFreeTime, SlotsGetFreshIdentities)
{
    const QList<CalendarEvent> events{event(at(12), at(13))};
    const auto first = AgendaRules::freeTimeSlots(events, kDay);
    const auto second = AgendaRules::freeTimeSlots(events, kDay);
    ASSERT_EQ(first.size(), 2);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_NE(first[0].id, first[1].id);
}

// An event belongs to a day it overlaps, with its end exclusive: the all-day event ending at 00:00
// of kDay is left out, the one from 22:00 to 02:00 is kept. The zero-length event at 10:00 covers
// no time but must still show.
TEST(AgendaEventsOfDay, EventsAcrossMidnightAndDaysShowOnEveryDayTheyCover)
{
    const QList<CalendarEvent> events{
        event(at(14), at(15), false, "late"),
        event(at(8), at(9), false, "early"),
        event(at(22, 0, 0, -1), at(2), false, "overnight from yesterday"),
        event(at(0, 0, 0, -2), at(0, 0, 0, 2), true, "conference, four days"),
        event(at(23, 0, 0, 0), at(1, 0, 0, 1), false, "overnight into tomorrow"),
        event(at(0, 0, 0, 1), at(0, 0, 0, 2), true, "all day tomorrow"),
        event(at(0, 0, 0, -1), at(0), true, "all day yesterday ends at midnight"),
        event(at(10), at(10), false, "zero length"),
    };
    // The order is by full start time, not by time of day: the conference began two days earlier
    // and leads, then yesterday's 22:00, then 08:00, 10:00, 14:00 and 23:00.
    QStringList titles;
    for (const CalendarEvent &e : AgendaRules::eventsOnDay(events, kDay))
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{"conference, four days", "overnight from yesterday", "early", "zero length", "late",
                                   "overnight into tomorrow"}));
    QStringList tomorrow;
    for (const CalendarEvent &e : AgendaRules::eventsOnDay(events, kDay.addDays(1)))
        tomorrow << e.title;
    EXPECT_EQ(tomorrow, (QStringList{"conference, four days", "overnight into tomorrow", "all day tomorrow"}));
}

// Needs a stable sort: both events start at 09:00, and falling back to the title would put "a"
// first.
TEST(AgendaEventsOfDay, EqualStartsKeepTheReplyOrder)
{
    const QList<CalendarEvent> events{event(at(9), at(10), false, "b"), event(at(9), at(11), false, "a")};
    const auto day = AgendaRules::eventsOnDay(events, kDay);
    ASSERT_EQ(day.size(), 2);
    EXPECT_EQ(day[0].title, "b");
}

TEST(AgendaProjects, StuckAndFocusRules)
{
    struct Case
    {
        const char *row;
        bool stuck;
        bool focus;
    };
    // tasks.next must be a real number above zero to clear a project; a missing object, an array
    // or the string "2" leaves it stuck. States compare case-sensitively, so "done" does not close
    // a project as DONE does. Focus needs the property to be a lower-case "t" or the focus field
    // to be the boolean true; a string "t" in that field does not count.
    const Case cases[] = {
        {R"({"title":"a","state":"SOMEDAY","tasks":{"next":0}})", true, false},
        {R"({"title":"a","state":"DONE","tasks":{"next":0}})", false, false},
        {R"({"title":"a","state":"CANCELLED"})", false, false},
        {R"({"title":"a","state":"PROJECT"})", true, false},
        {R"({"title":"a","state":"PROJECT","tasks":[1]})", true, false},
        {R"({"title":"a","state":"PROJECT","tasks":{"next":"2"}})", true, false},
        {R"({"title":"a","state":"PROJECT","tasks":{"next":2}})", false, false},
        {R"({"title":"a","state":"done","tasks":{"next":0}})", true, false},
        // A mirrored reminder list is a project like any other.
        {R"({"title":"Groceries","state":"PROJECT","area_id":"reminders","reminder":true,"tasks":{"next":0}})", true, false},
        {R"({"title":"Groceries","state":"PROJECT","area_id":"reminders","reminder":true,"tasks":{"next":1}})", false, false},
        {R"({"title":"a","properties":{"FOCUS":"t"},"focus":false,"tasks":{"next":1}})", false, true},
        {R"({"title":"a","properties":{"FOCUS":"T"},"focus":true,"tasks":{"next":1}})", false, true},
        {R"({"title":"a","properties":{"FOCUS":"T"},"tasks":{"next":1}})", false, false},
        {R"({"title":"a","properties":{"FOCUS":"yes"},"focus":"t","tasks":{"next":1}})", false, false},
    };
    for (const Case &c : cases) {
        const QJsonObject row = QJsonDocument::fromJson(c.row).object();
        EXPECT_EQ(AgendaRules::isStuckProject(row), c.stuck) << c.row;
        EXPECT_EQ(AgendaRules::isFocusProject(row), c.focus) << c.row;
    }
}

TEST(AgendaCalendarWindow, FollowsTheSelectedDay)
{
    const QDate today(2026, 3, 10);
    // toInt() turns an absent key into 0, so a 0 in the pair stands for either a zero or a key
    // left out.
    auto window = [&](int offset) {
        const QJsonObject w = AgendaRules::calendarWindow(today.addDays(offset), today);
        return std::make_pair(w.value("days_back").toInt(), w.value("days_ahead").toInt());
    };
    // One side grows at a time: three days back gives (3, 0), eight ahead gives (0, 8), and 40
    // back comes through uncapped.
    EXPECT_EQ(window(0), std::make_pair(0, 0));
    EXPECT_EQ(window(-3), std::make_pair(3, 0));
    EXPECT_EQ(window(8), std::make_pair(0, 8));
    EXPECT_EQ(window(-40), std::make_pair(40, 0));
}

TEST(AgendaTasks, LimitsCallsAndDaysOverdue)
{
    QJsonArray rows;
    for (int i = 0; i < 20; ++i)
        rows.append(QJsonObject{{"task_id", QString("n%1").arg(i)}, {"title", "n"}, {"state", "NEXT"}});
    rows.append(QJsonObject{{"task_id", "c1"}, {"state", "DONE"}, {"tags", QJsonArray{"call"}}});
    rows.append(QJsonObject{{"task_id", "c2"}, {"state", "TODO"}, {"tags", QJsonArray{"Call"}}});
    rows.append(QJsonObject{{"task_id", "c3"}, {"state", "WAITING"}, {"tags", QJsonArray{"errand", "phone"}}});
    // The limit keeps the first matches in row order: 20 NEXT rows cut at 15 end with n14.
    const auto next = AgendaRules::tasks(rows, [](const TaskItem &t) { return t.state == "NEXT"; }, 15);
    ASSERT_EQ(next.size(), 15);
    EXPECT_EQ(next.first().taskId, "n0");
    EXPECT_EQ(next.last().taskId, "n14");
    QStringList calls;
    // The state plays no part in isCall, so the DONE row c1 stays. c3 matches through "phone", and
    // c2 drops out because "Call" has a capital.
    for (const TaskItem &t : AgendaRules::tasks(rows, &AgendaRules::isCall))
        calls << t.taskId;
    EXPECT_EQ(calls, (QStringList{"c1", "c3"}));

    const QDate today(2026, 3, 10);
    // Due times are passed in UTC but must be counted by local date. In a zone two hours ahead,
    // local midnight on 10 March is 22:00 UTC on 9 March, and counting by the UTC date would make
    // a task due today one day overdue.
    const QDateTime midnightToday(today, QTime(0, 0), Qt::LocalTime);
    EXPECT_EQ(AgendaRules::daysOverdue(std::nullopt, today), 0);
    EXPECT_EQ(AgendaRules::daysOverdue(midnightToday.toUTC(), today), 0); // due today is not overdue
    EXPECT_EQ(AgendaRules::daysOverdue(midnightToday.addDays(-1).toUTC(), today), 1);
    EXPECT_EQ(AgendaRules::daysOverdue(midnightToday.addDays(-3).toUTC(), today), 3);
    EXPECT_LT(AgendaRules::daysOverdue(midnightToday.addDays(2).toUTC(), today), 0);
}

TEST(AgendaViewModelPasses, AFailedPassShowsItsFailureInsteadOfTheEarlierDay)
{
    AgendaViewModel model;
    const QDate today(2026, 1, 1);
    model.setToday([today] { return today; });
    model.goToToday();
    int calls = 0;
    model.setLoader([&calls](const QDate &day, const QDate &) {
        // The first pass returns a task, later ones just a failure. A task still present after the
        // second pass could therefore only be left over from the first.
        AgendaDay d;
        d.date = day;
        if (++calls == 1)
            d.nextActions.append(TaskItem::fromJson(QJsonObject{{"title", "from the first day"}}));
        else
            d.failures << "Could not load NEXT ACTIONS: the daemon did not answer";
        return d;
    });
    model.loadAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.publishedPasses() == 1; }, 20000));
    EXPECT_EQ(model.day().nextActions.size(), 1);
    // changeDate() starts a pass by itself, and the selected date moves at once, before that pass
    // has published anything.
    model.changeDate(-1);
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.selectedDate(), QDate(2025, 12, 31)); // across the year
    EXPECT_EQ(model.dateString(), "2025-12-31");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.publishedPasses() == 2; }, 20000));
    EXPECT_TRUE(model.day().nextActions.isEmpty());
    EXPECT_EQ(model.day().failures.size(), 1);
    EXPECT_FALSE(model.isToday());
    model.goToToday();
    EXPECT_TRUE(model.isToday());
}

TEST(AgendaViewModelPasses, AnOlderPassNeverReplacesANewerOne)
{
    AgendaViewModel model;
    // Atomic because the loader polls it on a worker thread while the test sets it from the main
    // one.
    std::atomic<bool> release{false};
    model.setLoader([&release](const QDate &day, const QDate &) {
        if (day == QDate(2026, 5, 1))
            while (!release)
                QThread::msleep(5); // the slow first pass
        AgendaDay d;
        d.date = day;
        return d;
    });
    model.setToday([] { return QDate(2026, 5, 1); });
    model.goToToday();
    // The second pass has to run while the first still sleeps; if passes ran one after another,
    // the wait below would time out.
    model.changeDate(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.publishedPasses() == 1; }, 20000));
    EXPECT_EQ(model.day().date, QDate(2026, 5, 2));
    release = true;
    // The slow pass finishes and hands its day to the main thread, which
    // must drop it.
    backgroundPool().waitForDone();
    // Lets the main thread take up the late result. Without this turn of the event loop the checks
    // below would pass before the old day had any chance to replace the new one.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.publishedPasses(), 1u);
    EXPECT_EQ(model.day().date, QDate(2026, 5, 2));
    EXPECT_FALSE(model.isLoading());
}

} // namespace AgendaRulesTest

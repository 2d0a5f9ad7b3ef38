/*
 * Pins down how calendar, agenda and metrics records are read from loosely typed JSON: a missing
 * or wrongly typed field tends to fall back to a default, while a missing title or a reply of the
 * wrong shape gives an empty optional. Apart from one AppState load, the cases pass literals
 * straight to static functions and compare the results, so they need neither a daemon nor an event
 * loop. That load runs against a FakeDaemon and waits until it has finished. The last cases cover
 * the greeting's hour ranges and the arithmetic of the row layout. No fixture or global is shared
 * between the tests.
 */
#include "data/CalendarInfo.h"
#include "data/agenda/AgendaMailAccount.h"
#include "data/agenda/CalendarEvent.h"
#include "data/agenda/FocusProject.h"
#include "data/agenda/FreeTimeSlot.h"
#include "data/agenda/ProjectInfo.h"
#include "home/AppState.h"
#include "home/FlowLayout.h"
#include "home/HomeGreeting.h"
#include "home/WelcomeViewModel.h"
#include "data/HalvornClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CalendarInfoRecord, ColoursAndDefaults)
{
    struct Case
    {
        QString color;
        std::optional<quint32> rgb;
    };
    // Hash marks are dropped from both ends, so "##1a2b3c#" still reads as 0x1a2b3c. What is left
    // must be six hex digits: "#abc" is not widened to "#aabbcc", and both it and "#12345g" give
    // nullopt.
    const Case cases[] = {{"#1a2B3c", 0x1a2b3c}, {"1a2b3c", 0x1a2b3c}, {"##1a2b3c#", 0x1a2b3c},
                          {"#abc", std::nullopt}, {"#12345g", std::nullopt}, {"", std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(CalendarInfo::fromJson({{"color", c.color}}).viewColorRgb(), c.rgb) << c.color.toStdString();
    // An absent colour becomes grey, and the string "true" does not count as a JSON boolean, so
    // isDefault stays false.
    const CalendarInfo bare = CalendarInfo::fromJson({{"id", "w"}, {"is_default", "true"}});
    EXPECT_EQ(bare.color, QStringLiteral("#808080"));
    EXPECT_EQ(bare.viewColorRgb(), 0x808080u);
    EXPECT_FALSE(bare.isDefault);
    // An empty optional never equals a value, so this also proves that the stored form was
    // accepted.
    EXPECT_EQ(CalendarInfo::fromStoredJson(bare.toJson()), bare);
    QJsonObject missing = bare.toJson();
    // Stored JSON is read strictly: one missing key rejects the whole record, where fromJson would
    // fill in a default.
    missing.remove("isSubscribed");
    EXPECT_FALSE(CalendarInfo::fromStoredJson(missing).has_value());
}

TEST(AgendaRecords, CalendarEventFallbacks)
{
    EXPECT_FALSE(CalendarEvent::fromJson({}).has_value());
    // Taken before parsing, so that a start that defaulted to the current time cannot be earlier.
    // The second of slack below allows for rounding.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto bare = CalendarEvent::fromJson({{"title", "Lunch"}});
    ASSERT_TRUE(bare);
    EXPECT_GE(bare->startDate, before.addSecs(-1));
    // With no end given, the event lasts one hour from its start.
    EXPECT_EQ(bare->startDate.secsTo(bare->endDate), 3600);
    EXPECT_FALSE(bare->isAllDay);
    EXPECT_FALSE(bare->location.has_value());
    // An event without an id gets a fresh one at each parse, so ids made this way cannot match a
    // row across two replies.
    EXPECT_NE(bare->id, CalendarEvent::fromJson({{"title", "Lunch"}})->id);

    // A bare date is not accepted as a start. Had it been read as midnight on 14 March 2025, the
    // start would lie far before the current time.
    const auto dateOnly = CalendarEvent::fromJson({{"title", "x"}, {"start", "2025-03-14"}});
    EXPECT_GE(dateOnly->startDate, before.addSecs(-1));

    // The snake_case key wins only when it holds a real boolean. The string "true" is passed over
    // in favour of isAllDay, while a genuine false is final even if isAllDay says true.
    const auto allDay = CalendarEvent::fromJson({{"title", "x"}, {"is_all_day", "true"}, {"isAllDay", true}});
    EXPECT_TRUE(allDay->isAllDay);
    const auto notAllDay = CalendarEvent::fromJson({{"title", "x"}, {"is_all_day", false}, {"isAllDay", true}});
    EXPECT_FALSE(notAllDay->isAllDay);

    // The number 5 is no date, so startDate is tried next: 09:30 at +01:00 is 08:30 UTC.
    const auto fallback = CalendarEvent::fromJson(
        {{"title", "x"}, {"start", 5}, {"startDate", "2025-03-14T09:30:00+01:00"}, {"end", "2025-03-14T08:00:00Z"}});
    EXPECT_EQ(fallback->startDate, QDateTime(QDate(2025, 3, 14), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(fallback->endDate, QDateTime(QDate(2025, 3, 14), QTime(8, 0), Qt::UTC)); // before the start, kept
}

TEST(AgendaRecords, ProjectMailFocusAndFreeSlot)
{
    // A task_id does not stand in for a project's id, and line defaults to 1, not 0.
    const auto project = ProjectInfo::fromJson({{"title", "Site"}, {"task_id", "t-1"}});
    ASSERT_TRUE(project);
    EXPECT_NE(project->id, QStringLiteral("t-1"));
    EXPECT_EQ(project->line, 1);
    EXPECT_FALSE(ProjectInfo::fromJson({{"id", "x"}}).has_value());

    const auto mail = AgendaMailAccount::fromJson({{"name", "Work"}, {"inbox_unread", "3"}, {"total_unread", 9}});
    EXPECT_EQ(mail->inboxUnread, 0);
    EXPECT_EQ(mail->totalUnread, 9);

    const auto focus = FocusProject::fromJson(
        {{"title", "F"}, {"tasks", QJsonArray{1}}, {"next_actions", QJsonArray{QJsonObject{{"task_id", "n"}}}}});
    // nextCount is not derived from the array: without a count in the JSON it stays 0 although one
    // next action was parsed. The bare number in tasks does not spoil the record.
    EXPECT_EQ(focus->nextCount, 0);
    ASSERT_EQ(focus->nextActions.size(), 1);
    EXPECT_EQ(focus->nextActions.first().taskId, QStringLiteral("n"));

    const QDateTime start(QDate(2026, 1, 5), QTime(17, 30));
    // The minutes part is left out on whole hours: 60 gives "1h", 61 gives "1h 1m".
    const std::pair<int, const char *> durations[] = {{30, "30 min"}, {59, "59 min"}, {60, "1h"}, {61, "1h 1m"}, {540, "9h"}};
    for (const auto &[minutes, text] : durations)
        EXPECT_EQ(FreeTimeSlot::make(start, start.addSecs(minutes * 60)).durationFormatted(), QLatin1String(text));
    EXPECT_EQ(FreeTimeSlot::make(start, start.addSecs(1800)).timeRange(), QStringLiteral("17:30 - 18:00"));
}

TEST(AppStateReplies, MetricsAndFocusCounts)
{
    const auto partial = AppState::metricsFromReply(QJsonValue(QJsonObject{{"inbox", 4}, {"next", 7}}));
    ASSERT_TRUE(partial);
    // Absent counters are zero; only a reply that is missing or not an object gives nullopt.
    EXPECT_EQ(*partial, (AppState::GTDMetrics{4, 7, 0, 0, 0, 0}));
    EXPECT_EQ(AppState::metricsFromReply(QJsonValue(QJsonObject{{"inbox", "4"}}))->inbox, 0);
    EXPECT_FALSE(AppState::metricsFromReply(QJsonValue(QJsonArray{})).has_value());
    EXPECT_FALSE(AppState::metricsFromReply(std::nullopt).has_value());

    auto focusTask = [](const char *state) {
        return QJsonObject{{"task_id", state}, {"state", state}, {"properties", QJsonObject{{"FOCUS", "t"}}}};
    };
    // Four rows carry the focus flag and three are counted. Treating DONE and done alike would
    // leave at most two, so the state comparison is case-sensitive.
    const QJsonArray tasks{focusTask("NEXT"), focusTask("DONE"), focusTask("done"), focusTask("CANCELLED"),
                           QJsonObject{{"state", "NEXT"}}};
    EXPECT_EQ(AppState::focusCountFromReply(QJsonValue(tasks)), 3);
    EXPECT_FALSE(AppState::focusCountFromReply(QJsonValue(QJsonObject{})).has_value());
}

// The badges' load reads the focus count from the metrics reply: the whole
// task list is not asked for (at 100,000 headings it is 100 MB of JSON).
TEST(AppStateReplies, ALoadTakesTheFocusCountFromTheMetricsWithoutTheTaskList)
{
    // Declaration order matters: the home exists before the socket path is asked for, and on exit
    // the state goes first, then the daemon, then the home.
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setReply("gtd", "metrics", QByteArray(R"({"success":true,"data":{"inbox":2,"next":5,"focus":3}})") + '\n');
    // An empty list here means that a count taken from the tasks would come out as 0, not 3.
    daemon.setReply("gtd", "tasks", QByteArray(R"({"success":true,"data":[]})") + '\n');
    daemon.setDefaultReply(QByteArray(R"({"success":true,"data":{"count":1}})") + '\n');
    AppState state;
    state.loadData();
    // Runs the event loop while waiting, for up to ten seconds, so the asynchronous load can
    // complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.completedLoads() >= 1; }, 10000));
    EXPECT_EQ(state.focusCount(), 3);
    EXPECT_EQ(state.metrics().next, 5);
    for (const QJsonObject &request : daemon.requestObjects())
        EXPECT_NE(request.value("cmd").toString(), QStringLiteral("tasks"));

    EXPECT_EQ(AppState::focusFromMetricsReply(QJsonValue(QJsonObject{{"focus", 4}})), 4);
    // Unlike the plain counters, a focus value of the wrong type gives nullopt, so it can be told
    // apart from a true zero.
    EXPECT_FALSE(AppState::focusFromMetricsReply(QJsonValue(QJsonObject{{"focus", "4"}})).has_value());
    EXPECT_FALSE(AppState::focusFromMetricsReply(QJsonValue(QJsonArray{})).has_value());
}

TEST(WelcomeReplies, FocusAndTodayCountsTable)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
    // Day limits are local midnights written as UTC instants. Today includes its own midnight and
    // excludes tomorrow's.
    const QString startOfToday = now.date().startOfDay().toUTC().toString(Qt::ISODate);
    const QString startOfTomorrow = now.date().addDays(1).startOfDay().toUTC().toString(Qt::ISODate);
    const QString yesterday = now.addDays(-1).toUTC().toString(Qt::ISODate);
    const QString todayNoon = now.date().startOfDay().addSecs(12 * 3600).toUTC().toString(Qt::ISODate);
    struct Case
    {
        const char *name;
        QJsonObject row;
        int focus, today;
    };
    // Only the FOCUS property counts, as "t" in either case and without stray spaces. A readable
    // scheduled date hides the deadline, so "scheduled yesterday, due today" is not today; a bare
    // date is unreadable, so there the deadline decides.
    const Case cases[] = {
        {"focus T", {{"properties", QJsonObject{{"FOCUS", "T"}}}}, 1, 0},
        {"focus true", {{"properties", QJsonObject{{"FOCUS", "true"}}}}, 0, 0},
        {"focus t space", {{"properties", QJsonObject{{"FOCUS", "t "}}}}, 0, 0},
        {"top-level focus", {{"focus", "t"}}, 0, 0},
        {"scheduled at start of today", {{"scheduled", startOfToday}}, 0, 1},
        {"scheduled at start of tomorrow", {{"scheduled", startOfTomorrow}}, 0, 0},
        {"scheduled yesterday, due today", {{"scheduled", yesterday}, {"deadline", todayNoon}}, 0, 0},
        {"bare scheduled date, due today", {{"scheduled", "2026-03-10"}, {"deadline", todayNoon}}, 0, 1},
        {"done today still counts", {{"state", "DONE"}, {"deadline", todayNoon}}, 0, 1},
    };
    for (const Case &c : cases) {
        // One row per case keeps each count at 0 or 1, and passing now in makes the result
        // independent of the clock.
        const auto counts = WelcomeViewModel::taskCountsFromReply(QJsonValue(QJsonArray{c.row}), now);
        ASSERT_TRUE(counts) << c.name;
        EXPECT_EQ(counts->focus, c.focus) << c.name;
        EXPECT_EQ(counts->today, c.today) << c.name;
    }
    const auto metrics = WelcomeViewModel::metricsFromReply(QJsonValue(QJsonObject{{"inbox", 0}, {"next", 3}}));
    EXPECT_EQ(metrics->next, 3);
    EXPECT_EQ(metrics->overdue, 0);
    EXPECT_EQ(WelcomeViewModel::metricsFromReply(QJsonValue(QJsonObject{{"inbox", "5"}}))->inbox, 0);
}

TEST(Greeting, HourBoundaries)
{
    // Both ends of each range are listed. "late" runs across midnight, from 22 through 4.
    const std::pair<int, const char *> cases[] = {{3, "late"}, {4, "late"},        {5, "morning"},  {11, "morning"},
                                                  {12, "afternoon"}, {16, "afternoon"}, {17, "evening"}, {21, "evening"},
                                                  {22, "late"},  {0, "late"}};
    for (const auto &[hour, name] : cases)
        EXPECT_EQ(HomeGreeting::key(hour), QStringLiteral("welcome.greeting.") + QLatin1String(name)) << hour;
}

TEST(FlowLayoutComputation, RowsBreakBeforeAnItemThatWouldCrossTheWidth)
{
    const QList<QSize> three(3, QSize(40, 20));
    // Two items take 40 + 12 + 40 = 92; a third would need 92 + 12 + 40 = 144, over 140, so it
    // wraps. The height is 20 + 12 + 20 = 52, and an exact fit at 144 does not wrap.
    const auto narrow = FlowLayout::compute(three, 12, 140);
    EXPECT_EQ(narrow.rowIndices, (QList<int>{0, 0, 1}));
    EXPECT_EQ(narrow.rowWidths, (QList<int>{92, 40}));
    EXPECT_EQ(narrow.size, QSize(140, 52));
    EXPECT_EQ(FlowLayout::compute(three, 12, 144).rowWidths, (QList<int>{144}));

    // An item wider than the limit keeps its full width and stays in the first row, with no empty
    // row before it.
    const auto wide = FlowLayout::compute({QSize(200, 10)}, 12, 150);
    EXPECT_EQ(wide.frames, (QList<QRect>{QRect(0, 0, 200, 10)}));
    const auto heights = FlowLayout::compute({QSize(40, 30), QSize(40, 10), QSize(40, 10)}, 12, 100);
    EXPECT_EQ(heights.frames.at(1).top(), 0);
    // The next row starts below the tallest item of the one above: 30 + 12 = 42.
    EXPECT_EQ(heights.frames.at(2).top(), 42);
    EXPECT_EQ(FlowLayout::compute({}, 12, 300).size, QSize(300, 0));
    // A negative width means no limit, so everything stays in one row.
    EXPECT_EQ(FlowLayout::compute(three, 12, -1).rowIndices, (QList<int>{0, 0, 0}));
    // The free space is 300 - 92 = 208: centring shifts the row by half of it, right alignment by
    // all of it.
    EXPECT_EQ(FlowLayout::rowOffset(Qt::AlignHCenter, 300, 92), 104);
    EXPECT_EQ(FlowLayout::rowOffset(Qt::AlignRight, 300, 92), 208);
    EXPECT_EQ(FlowLayout::rowOffset(Qt::AlignLeft, 300, 92), 0);
}

} // namespace

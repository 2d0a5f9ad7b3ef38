/*
 * Checks which tasks, projects and calendar events the home screen picks from the daemon's rows,
 * and in what order. Small builders make the JSON rows and events, the selection functions run on
 * them, and the results are flattened to lists of ids so that a failure shows names. Task
 * selection has two stages: todaysTasks makes the base list, then filterTasks narrows it by the
 * user's settings. Projects are judged from the task rows together with the project rows. The
 * calendar part covers the request built from a filter, the reading of its reply, and the merging
 * of the same event found in several calendars.
 */
#include "home/DeduplicatedCalendarEvent.h"
#include "home/HomeCalendarQuery.h"
#include "home/HomeSelection.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// A fixed local day; rows carry dates as UTC instants, as halvornd sends them.
const QDate today(2026, 3, 10);

// Gives noon by default, well away from both midnights, so the local day stays the intended one
// whatever the time zone. Tests of a day's limit use startOfDay instead.
QString at(int dayOffset, int hour = 12)
{
    return today.addDays(dayOffset).startOfDay().addSecs(hour * 3600).toUTC().toString(Qt::ISODate);
}

QJsonObject task(const QString &id, const QString &state, const QString &projectId = {},
                 const std::optional<QString> &deadline = {}, const std::optional<QString> &scheduled = {},
                 bool focus = false)
{
    // The name serves as task_id, id and title at once, so the expected lists can be read as
    // names.
    QJsonObject row{{"task_id", id}, {"id", id}, {"title", id}, {"state", state}, {"project_id", projectId}};
    // An absent date is sent as an explicit null, not left out, so the selection code has to treat
    // null as undated.
    row.insert("deadline", deadline ? QJsonValue(*deadline) : QJsonValue());
    row.insert("scheduled", scheduled ? QJsonValue(*scheduled) : QJsonValue());
    row.insert("properties", focus ? QJsonObject{{"FOCUS", "t"}} : QJsonObject{});
    return row;
}

QJsonObject project(const QString &id, const QJsonObject &properties = {}, const QString &areaId = {})
{
    return QJsonObject{{"task_id", id}, {"id", id},         {"title", id},       {"state", "PROJECT"},
                       {"area_id", areaId}, {"project", ""}, {"properties", properties}};
}

QStringList ids(const QList<TaskItem> &tasks)
{
    QStringList result;
    for (const TaskItem &t : tasks)
        result.append(t.taskId);
    return result;
}

QStringList projectIds(const QList<ActiveProject> &projects)
{
    QStringList result;
    for (const ActiveProject &p : projects)
        result.append(p.project.id);
    return result;
}

// The bool parameter today hides the QDate constant of the same name inside this function.
// Settings other than the five flags keep their homeDefault values.
TaskFilterSettings window(bool today, bool week, bool month, bool overdue = false, bool focus = false)
{
    TaskFilterSettings s = TaskFilterSettings::homeDefault();
    s.showTodayOnly = today;
    s.showNextWeekOnly = week;
    s.showNextMonthOnly = month;
    s.showOverdueOnly = overdue;
    s.showFocusOnly = focus;
    return s;
}

TEST(HomeWorkBase, KeepsOpenNextOrDatedWithinThirtyDaysInHalvorndsOrder)
{
    const QList<QJsonObject> rows{
        task("next-undated", "NEXT"),
        task("todo-undated", "TODO"),
        task("todo-due-30", "TODO", {}, today.addDays(30).startOfDay().toUTC().toString(Qt::ISODate)),
        task("todo-due-31", "TODO", {}, at(31)),
        task("waiting-scheduled-2", "WAITING", {}, {}, at(2)),
        task("done-next", "DONE", {}, at(0)),
        task("cancelled", "CANCELLED", {}, at(0)),
        task("project", "PROJECT", {}, at(0)),
        task("overdue", "TODO", {}, at(-5)),
    };
    EXPECT_EQ(ids(HomeSelection::todaysTasks(rows, today)),
              (QStringList{"next-undated", "todo-due-30", "waiting-scheduled-2", "overdue"}));
}

TEST(HomeWorkFilter, WindowsOverdueAndFocusTable)
{
    const QList<QJsonObject> rows{
        task("next-undated", "NEXT"),
        task("due-yesterday", "TODO", {}, at(-1)),
        task("due-today-start", "TODO", {}, today.startOfDay().toUTC().toString(Qt::ISODate)),
        task("due-tomorrow", "TODO", {}, at(1)),
        task("scheduled-past", "TODO", {}, {}, at(-3)),
        task("due-in-6", "TODO", {}, at(6), {}, true),
        task("due-in-20", "TODO", {}, at(20)),
        task("due-in-30-midnight", "TODO", {}, today.addDays(30).startOfDay().toUTC().toString(Qt::ISODate)),
    };
    // Filters work on the base list, so they can only remove rows that todaysTasks has already let
    // through.
    const QList<TaskItem> base = HomeSelection::todaysTasks(rows, today);
    struct Case
    {
        const char *name;
        TaskFilterSettings filter;
        QStringList expected;
    };
    // Windows have an upper limit only, so overdue rows pass each of them, but undated rows drop
    // out as soon as one is on. The narrowest window wins when two are set. The month window
    // excludes midnight of day 30, which the base list includes, so "due-in-30-midnight" shows
    // only without a window. Overdue looks at the deadline alone, which is why "scheduled-past"
    // fails it.
    const Case cases[] = {
        {"no window keeps all", window(false, false, false),
         {"next-undated", "due-yesterday", "due-today-start", "due-tomorrow", "scheduled-past", "due-in-6", "due-in-20",
          "due-in-30-midnight"}},
        {"today keeps overdue and today", window(true, false, false),
         {"due-yesterday", "due-today-start", "scheduled-past"}},
        {"today wins over week", window(true, true, false), {"due-yesterday", "due-today-start", "scheduled-past"}},
        {"week", window(false, true, false),
         {"due-yesterday", "due-today-start", "due-tomorrow", "scheduled-past", "due-in-6"}},
        {"month excludes exactly today+30", window(false, false, true),
         {"due-yesterday", "due-today-start", "due-tomorrow", "scheduled-past", "due-in-6", "due-in-20"}},
        {"overdue with week drops scheduled-only", window(false, true, false, true), {"due-yesterday"}},
        {"focus only", window(false, false, false, false, true), {"due-in-6"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(HomeSelection::filterTasks(base, c.filter, today)), c.expected) << c.name;
}

TEST(HomeStuckProjects, NoNextActionAndNotEvergreenMirroredListsIncluded)
{
    const QList<QJsonObject> tasks{
        task("n1", "NEXT", "with-next"),
        task("t1", "TODO", "todo-only", at(3)),
        [] {
            // This row has an empty project_id and names its project only through the PROJECT
            // property. That link must count too, or "next-by-property" would be reported as
            // stuck.
            QJsonObject row = task("n2", "NEXT");
            row.insert("properties", QJsonObject{{"PROJECT", "next-by-property"}});
            return row;
        }(),
    };
    QJsonObject named = project("named-id");
    named.insert("project", QStringLiteral("ParentName"));
    // EVERGREEN exempts a project in either letter case, and also inside the "reminders" area,
    // which is not itself a reason to skip a list. A row without a title does not become a project
    // at all.
    const QList<QJsonObject> projects{
        project("with-next"),
        project("todo-only"),
        project("next-by-property"),
        project("evergreen-upper", {{"EVERGREEN", "T"}}),
        project("evergreen-lower", {{"EVERGREEN", "t"}}),
        project("Inbox list", {}, "reminders"),
        project("Errands list", {{"EVERGREEN", "t"}}, "reminders"),
        QJsonObject{{"task_id", "untitled"}, {"state", "PROJECT"}},
        project("empty"),
    };
    QStringList stuck;
    for (const ProjectInfo &p : HomeSelection::stuckProjects(tasks, projects))
        stuck.append(p.id);
    EXPECT_EQ(stuck, (QStringList{"todo-only", "Inbox list", "empty"}));
}

TEST(HomeActiveProjects, TasksOrderedNextThenDeadlineAndProjectsByCount)
{
    const QList<QJsonObject> tasks{
        // Project "a": TODO due 3rd, NEXT without deadline, NEXT due 7th.
        task("a-todo-3", "TODO", "a", at(3)),
        task("a-next-none", "NEXT", "a"),
        task("a-next-7", "NEXT", "a", at(7)),
        // Project "b": two tasks; "c": two tasks (after b in the reply).
        task("b1", "NEXT", "b"),
        task("b2", "NEXT", "b"),
        task("c1", "NEXT", "c"),
        task("c2", "TODO", "c", at(1)),
        // Project "d": only an undated TODO, so not active; done work ignored.
        task("d1", "TODO", "d"),
        task("d2", "DONE", "d", at(1)),
        task("orphan", "NEXT"),
    };
    // The order differs from the expected result on purpose: "a" comes third here but must end up
    // first.
    const QList<QJsonObject> projects{project("b"), project("c"), project("a"), project("d")};
    const QList<ActiveProject> active = HomeSelection::activeProjects(tasks, projects, today);
    EXPECT_EQ(projectIds(active), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(ids(active.first().tasks), (QStringList{"a-next-7", "a-next-none", "a-todo-3"}));

    // A project with a TODO due in three days and no NEXT is active and stuck.
    const QList<QJsonObject> todoOnly{task("x", "TODO", "p", at(3))};
    // The two lists are not opposites: a deadline within range makes the project active, while the
    // lack of a NEXT task makes it stuck.
    EXPECT_EQ(HomeSelection::activeProjects(todoOnly, {project("p")}, today).size(), 1);
    EXPECT_EQ(HomeSelection::stuckProjects(todoOnly, {project("p")}).size(), 1);

    // The project filter drops projects left without tasks.
    const QList<ActiveProject> focused = HomeSelection::filterProjects(active, window(false, false, false, false, true), today);
    // No task above carries the focus flag, so each project loses all its tasks and disappears.
    // The filter returns a new list, and the one it was given keeps its three projects.
    EXPECT_TRUE(focused.isEmpty());
    EXPECT_EQ(active.size(), 3);
}

CalendarEvent event(const QString &id, const QString &title, const QString &calendar, const QDateTime &start,
                    const QDateTime &end)
{
    CalendarEvent e;
    e.id = id;
    e.title = title;
    e.calendar = calendar;
    // The id differs from the display name by case, so a mix-up of the two would show.
    e.calendarId = calendar.toLower();
    e.startDate = start;
    e.endDate = end;
    return e;
}

TEST(HomeCalendarMerge, SameTitleStartAndEndMergeTable)
{
    const QDateTime nine(QDate(2025, 12, 12), QTime(9, 0), Qt::UTC);
    const QDateTime ten = nine.addSecs(3600);
    // The key joins title, start and end, with times as UTC epoch seconds to one decimal. Nine and
    // ten o'clock are 3600 apart, as the two numbers show.
    EXPECT_EQ(DeduplicatedCalendarEvent::mergeKey(event("x", "Standup", "Work", nine, ten)),
              QStringLiteral("Standup|1765530000.0|1765533600.0"));

    // Only "w" and "t" agree in title, start and end across two calendars. "w2" ends a minute
    // later and "lower" differs in letter case, so both stay separate.
    const QList<CalendarEvent> events{
        event("w", "Standup", "Work", nine, ten),
        event("t", "Standup", "Team", nine, ten),
        event("w2", "Standup", "Work", nine, ten.addSecs(60)),
        event("lower", "standup", "Work", nine, ten),
        event("early", "Breakfast", "Home", nine.addSecs(-3600), nine),
        event("twice", "Review", "Work", ten, ten.addSecs(1800)),
        event("twice-again", "Review", "Work", ten, ten.addSecs(1800)),
    };
    const QList<DeduplicatedCalendarEvent> rows = DeduplicatedCalendarEvent::deduplicate(events);
    QStringList shown;
    for (const auto &row : rows)
        shown.append(row.id + ":" + row.calendars.join("+"));
    // A merged row keeps the id of its first event and gathers calendars in input order. Repeats
    // within one calendar are not collapsed, hence "Work+Work". Rows are sorted by start, which
    // moves "early" to the front, and equal starts keep their order.
    EXPECT_EQ(shown, (QStringList{"early:Home", "w:Work+Team", "w2:Work", "lower:Work", "twice:Work+Work"}));
    EXPECT_TRUE(DeduplicatedCalendarEvent::deduplicate({}).isEmpty());
}

TEST(HomeCalendarQuery, RequestFollowsTheFilterAndRepliesAreFilteredAndSorted)
{
    struct Case
    {
        bool today, week, month;
        const char *command;
        int daysAhead;
    };
    // Today beats week and week beats month, so week with month asks for 7 days, not 30. With no
    // window set the request is again "today". A daysAhead of 0 marks the cases where no params
    // may be sent.
    const Case cases[] = {
        {true, false, false, "today", 0}, {true, false, true, "today", 0}, {false, false, true, "events", 30},
        {false, true, true, "events", 7}, {false, false, false, "today", 0},
    };
    for (const Case &c : cases) {
        CalendarFilterSettings filter;
        filter.showTodayOnly = c.today;
        filter.showNextWeekOnly = c.week;
        filter.showNextMonthOnly = c.month;
        const auto request = HomeCalendarQuery::eventsRequest(filter);
        EXPECT_EQ(request.command, QLatin1String(c.command));
        if (c.daysAhead)
            EXPECT_EQ(request.params, (QJsonObject{{"days_ahead", c.daysAhead}}));
        else
            EXPECT_FALSE(request.params.has_value());
    }

    // The rows are out of time order and the middle one has no title, so the reply tests sorting
    // and the dropping of unreadable rows together.
    const QJsonObject reply{
        {"success", true},
        {"data", QJsonObject{{"events",
                              QJsonArray{QJsonObject{{"title", "B"}, {"calendar_id", "work"}, {"start", "2026-03-10T10:00:00Z"}},
                                         QJsonObject{{"calendar_id", "work"}},
                                         QJsonObject{{"title", "A"}, {"calendar_id", "home"}, {"start", "2026-03-10T09:00:00Z"}}}}}}};
    // An empty selection means all calendars, not none.
    CalendarFilterSettings all;
    QStringList titles;
    // Kept in a named variable because the loop below runs over its contents: before C++23,
    // dereferencing a temporary optional in the loop header would leave a dangling reference.
    const auto allEvents = HomeCalendarQuery::eventsFromReply(reply, all);
    ASSERT_TRUE(allEvents.has_value());
    for (const CalendarEvent &e : *allEvents)
        titles.append(e.title);
    EXPECT_EQ(titles, (QStringList{"A", "B"}));
    CalendarFilterSettings onlyWork;
    onlyWork.selectedCalendarIds = {"work"};
    // Two rows belong to "work", but the untitled one is dropped, leaving one.
    EXPECT_EQ(HomeCalendarQuery::eventsFromReply(reply, onlyWork)->size(), 1);
    CalendarFilterSettings unknown;
    // A selection that matches no calendar gives a present but empty list, unlike a missing reply,
    // which gives nullopt.
    unknown.selectedCalendarIds = {"gone"};
    EXPECT_TRUE(HomeCalendarQuery::eventsFromReply(reply, unknown)->isEmpty());
    // No reply is not an empty calendar.
    EXPECT_FALSE(HomeCalendarQuery::eventsFromReply(std::nullopt, all).has_value());

    const QJsonObject calendars{
        {"data", QJsonObject{{"calendars", QJsonArray{QJsonObject{{"id", "1"}, {"title", "b"}},
                                                      QJsonObject{{"id", "2"}, {"title", "A"}},
                                                      QJsonObject{{"id", "3"}, {"title", "a"}}}}}}};
    QStringList order;
    for (const CalendarInfo &c : HomeCalendarQuery::calendarsFromReply(calendars))
        order.append(c.title);
    // Calendars are ordered by title: "b" moves from first to last, and "A" stays ahead of "a" as
    // in the reply.
    EXPECT_EQ(order, (QStringList{"A", "a", "b"}));
}

} // namespace

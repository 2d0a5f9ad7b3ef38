/*
 * Runs small JSON replies through the focus builder and compares the resulting areas, projects and
 * tasks with values worked out by hand. The three fixtures share ids on purpose: tasks point at
 * projects by project_id and projects at areas by id or name, so one call exercises the joining,
 * counting and sorting together. The last test passes the builder's output on to the rows model
 * and follows its row count through folding and a reload. Dates are checked in a fixed time zone,
 * because the day of an instant depends on it.
 */
#include "review/FocusBuilder.h"
#include "review/FocusRowsModel.h"

#include "../data/TimeZoneScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace FocusBuilderTest {

QJsonArray rows(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

// Flattens an area to "id=name icon", so that one list comparison checks order, names and icons
// together.
QStringList names(const QList<FocusAreaItem> &areas)
{
    QStringList out;
    for (const FocusAreaItem &a : areas)
        out << a.id + "=" + a.name + " " + a.icon;
    return out;
}

// The id "work" comes twice and the later entry wins, giving "Job 🏢". "home" has no icon and gets
// the folder.
const char kAreas[] = R"([{"id":"work","name":"Work","icon":"💼"},{"id":"home","name":"home"},
                          {"id":"work","name":"Job","icon":"🏢"}])";
// FOCUS counts as set for "t" and "T" but not for "true", and flags outside properties are
// ignored, so p3 and p6 drop out. p2 names its area by "area" instead of "area_id", p4 has none,
// and p5 names one that kAreas lacks.
const char kProjects[] = R"([
  {"task_id":"p1","title":"Launch site [3/7]","area_id":"work","properties":{"FOCUS":"T"},"file":"/g/w.org","line":4},
  {"task_id":"p2","title":"Fix [1/2] roof","area":"home","properties":{"FOCUS":"t"}},
  {"task_id":"p3","title":"Not focus","area_id":"work","properties":{"FOCUS":"true"},"focus":true},
  {"task_id":"p4","title":"Loose [40%]","properties":{"FOCUS":"t"}},
  {"task_id":"p5","title":"Elsewhere","area_id":"deep work","properties":{"FOCUS":"t"}},
  {"task_id":"p6","title":"Top-level flag only","focus":"t","is_focus":true}
])";
const char kTasks[] = R"([
  {"task_id":"t1","title":"Done one","state":"DONE","project_id":"p1"},
  {"task_id":"t2","title":"Done two","state":"DONE","project_id":"p1"},
  {"task_id":"t3","title":"Dropped","state":"CANCELLED","project_id":"p1"},
  {"task_id":"t4","title":"Write copy","state":"TODO","project_id":"p1","properties":{"FOCUS":"t"},
   "deadline":"2026-03-04T23:00:00Z"},
  {"task_id":"p1","title":"Launch site","state":"PROJECT","project_id":"p1"},
  {"task_id":"t5","title":"Call roofer","state":"NEXT","project_id":"p2","properties":{"FOCUS":"T"}},
  {"task_id":"t6","title":"Old focus","state":"DONE","properties":{"FOCUS":"t"}},
  {"task_id":"t7","title":"Cancelled focus","state":"CANCELLED","properties":{"FOCUS":"t"}},
  {"task_id":"t8","title":"A project","state":"PROJECT","properties":{"FOCUS":"t"}},
  {"title":"No id","state":"WAITING","properties":{"FOCUS":"t"}}
])";

TEST(FocusBuilding, GroupsCountsAndOrders)
{
    const auto areas = FocusBuilder::areas(rows(kAreas), rows(kProjects), rows(kTasks));
    // Sorted by name by character codes: upper case before lower case.
    EXPECT_EQ(names(areas), (QStringList{"deep work=Deep Work 📁", "work=Job 🏢", "uncategorized=Uncategorized 📁",
                                         "home=home 📁"}));
    const FocusProjectData &launch = areas[1].projects[0];
    EXPECT_EQ(launch.title, "Launch site");
    // Five rows carry project_id p1, but the PROJECT row is the heading itself, which leaves four.
    // Two of them are DONE; the cancelled one counts as a task but not as done, so it stays in the
    // list below.
    EXPECT_EQ(launch.taskCount, 4);
    EXPECT_EQ(launch.doneCount, 2);
    ASSERT_EQ(launch.tasks.size(), 2);
    EXPECT_EQ(launch.tasks[0].title, "Dropped");
    EXPECT_EQ(launch.tasks[1].title, "Write copy");
    EXPECT_EQ(launch.file, "/g/w.org");
    EXPECT_EQ(launch.line, 4);
    EXPECT_EQ(areas[3].projects[0].title, "Fix roof");
    EXPECT_EQ(areas[2].projects[0].title, "Loose [40%]");
    EXPECT_EQ(areas[2].projects[0].line, 1);

    const auto tasks = FocusBuilder::focusTasks(rows(kTasks));
    QStringList titles;
    for (const FocusTaskData &t : tasks)
        titles << t.title;
    // Reply order is kept. DONE and PROJECT rows drop out despite their FOCUS, while a cancelled
    // one stays.
    EXPECT_EQ(titles, (QStringList{"Write copy", "Call roofer", "Cancelled focus", "No id"}));
    EXPECT_NE(tasks[3].id, FocusBuilder::focusTasks(rows(kTasks))[3].id); // a fresh id each load
}

TEST(FocusBuilding, AConfiguredUncategorizedAreaAndFailedReplies)
{
    // A configured area with the id "uncategorized" supplies the name and icon of the fallback
    // group. Without a tasks reply the project still appears, with a count of 0.
    const auto areas = FocusBuilder::areas(rows(R"([{"id":"uncategorized","name":"Loose ends","icon":"🧵"}])"),
                                           rows(R"([{"title":"x","properties":{"FOCUS":"t"}}])"), std::nullopt);
    EXPECT_EQ(names(areas), QStringList{"uncategorized=Loose ends 🧵"});
    EXPECT_TRUE(areas[0].projects[0].id.isEmpty());
    EXPECT_EQ(areas[0].projects[0].taskCount, 0);
    // Areas are built from focus projects, so tasks alone give none.
    EXPECT_TRUE(FocusBuilder::areas(std::nullopt, std::nullopt, rows(kTasks)).isEmpty());
    EXPECT_TRUE(FocusBuilder::focusTasks(std::nullopt).isEmpty());
}

TEST(FocusBuilding, CookiesAndCapitals)
{
    // A cookie goes together with the spare space around it, wherever it stands; percentages stay.
    const struct
    {
        const char *in;
        const char *out;
    } cookies[] = {{"Launch site [3/7]", "Launch site"}, {"Fix [1/2] roof", "Fix roof"}, {"[0/1]Start", "Start"},
                   {"Half [40%]", "Half [40%]"}, {"A [1/2] b [3/4]", "A b"}};
    for (const auto &c : cookies)
        EXPECT_EQ(FocusBuilder::stripProgressCookies(c.in), c.out) << c.in;
    EXPECT_EQ(FocusBuilder::capitalized("uncategorized"), "Uncategorized");
    // Letters after the first are lowered, and a hyphen starts a new word.
    EXPECT_EQ(FocusBuilder::capitalized("deep WORK-life"), "Deep Work-Life");
}

TEST(FocusTaskDates, TheDeadlineIsTheLocalDayOfTheInstant)
{
    // Copenhagen is one hour ahead of UTC in early March, so 23:00Z on the 4th is midnight on the
    // 5th.
    TimeZoneScope zone("Europe/Copenhagen");
    const FocusTaskData t = FocusTaskData::fromJson(QJsonObject{{"task_id", "a"}, {"deadline", "2026-03-04T23:00:00Z"}});
    ASSERT_TRUE(t.deadline.has_value());
    EXPECT_EQ(*t.deadline, QDate(2026, 3, 5));
    EXPECT_FALSE(t.isOverdue(QDate(2026, 3, 5))); // due today is not overdue
    EXPECT_TRUE(t.isOverdue(QDate(2026, 3, 6)));
    EXPECT_EQ(FocusTaskData::fromJson(QJsonObject{{"deadline", "2026-03-05"}}).deadline, QDate(2026, 3, 5));
    EXPECT_FALSE(FocusTaskData::fromJson(QJsonObject{{"deadline", "soon"}}).deadline.has_value());
    EXPECT_FALSE(FocusTaskData::fromJson(QJsonObject{{"deadline", 5}}).deadline.has_value());
    // A line given as a string is not read as a number and falls back to 1.
    const FocusTaskData bare = FocusTaskData::fromJson(QJsonObject{{"line", "7"}});
    EXPECT_EQ(bare.line, 1);
    EXPECT_EQ(bare.state, "TODO");
}

TEST(FocusRows, SectionsProjectsAndFolding)
{
    const auto areas = FocusBuilder::areas(rows(kAreas), rows(kProjects), rows(kTasks));
    const auto tasks = FocusBuilder::focusTasks(rows(kTasks));
    FocusRowsModel model;
    model.setContent(areas, tasks);
    // areas section + 4 area headers + 4 projects + tasks section + 4 tasks
    EXPECT_EQ(model.rowCount(), 1 + 4 + 4 + 1 + 4);
    EXPECT_TRUE(model.row(model.rowCount() - 1).last);
    EXPECT_FALSE(model.row(model.rowCount() - 2).last);
    // Opening p1 adds its two unfinished tasks: 14 + 2 = 16.
    model.toggleProject("p1");
    EXPECT_EQ(model.rowCount(), 16); // its two open tasks
    model.setContent(areas, tasks); // a reload keeps the project open
    EXPECT_EQ(model.rowCount(), 16);
    model.toggleProject("p1");
    EXPECT_EQ(model.rowCount(), 14);
    // A folded section keeps its header row, so this leaves two headers and four tasks.
    model.setSectionsExpanded(false, true);
    EXPECT_EQ(model.rowCount(), 1 + 1 + 4);
    model.setSectionsExpanded(true, false);
    EXPECT_EQ(model.rowCount(), 1 + 4 + 4 + 1);
    model.setContent({}, tasks);
    // With no areas their section header goes too, and the tasks section moves to row 0.
    EXPECT_EQ(model.row(0).kind, FocusRowsModel::Kind::tasksSection);
}

} // namespace FocusBuilderTest

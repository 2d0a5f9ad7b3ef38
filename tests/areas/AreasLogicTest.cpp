/*
 * Feeds hand-written JSON rows, area records and form values to the areas code and compares the
 * results with values worked out by hand. It covers the steps around an area: making its id,
 * listing and reordering areas, ordering tabs, assembling a dashboard, and deciding what an edit
 * of an area or project would store. The dashboard tests pass a fixed Wednesday noon as the
 * current time, and several start from the same rows, so a changed row can move results in more
 * than one test. Small helpers flatten lists of records into strings, which lets one comparison
 * check content and order together.
 */
#include "areas/AreaDashboardAssembly.h"
#include "areas/AreaSave.h"
#include "areas/AreaSlug.h"
#include "areas/AreaTab.h"
#include "areas/AreaTabButton.h"
#include "areas/DashboardProject.h"
#include "areas/AreasViewModel.h"
#include "areas/ProjectEditForm.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHBoxLayout>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace areas_logic {

// Parses a literal as a JSON array. Text that does not parse gives a null document and so an empty
// array, not an error, which means a typo in a fixture shows up as missing rows further down.
QJsonArray rows(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

QStringList ids(const QList<AreaInfo> &areas)
{
    QStringList list;
    for (const AreaInfo &area : areas)
        list.append(area.id);
    return list;
}

// Joins state and title, such as "NEXT Book hotel", so that one list comparison proves which tasks
// were kept, their order and their states.
QStringList titles(const QList<DashboardTask> &tasks)
{
    QStringList list;
    for (const DashboardTask &task : tasks)
        list.append(task.state + u' ' + task.title);
    return list;
}

QStringList tabNames(const QList<AreaTab> &tabs)
{
    QStringList list;
    for (AreaTab tab : tabs)
        list.append(AreaTabs::rawValue(tab));
    return list;
}

// Each case fixes one rule: letters are lowered, including Ω, digits stay, a space becomes a
// hyphen, and other signs vanish without a trace. In "Home & Family" the ampersand goes but the
// spaces on both sides remain, hence two hyphens: "home--family". Hyphens are neither merged nor
// trimmed, as " Lead" shows, and a name made only of signs gives an empty slug.
TEST(AreaSlug, TurnsNamesIntoIds)
{
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("Work"), QStringLiteral("work")},
        {QStringLiteral("Home & Family"), QStringLiteral("home--family")},
        {QStringLiteral("Café Ops"), QStringLiteral("café-ops")},
        {QStringLiteral("Cafe\u0301"), QStringLiteral("cafe\u0301")}, // a combining accent is kept
        {QStringLiteral("Q3/Q4 Goals"), QStringLiteral("q3q4-goals")},
        {QStringLiteral("my_area"), QStringLiteral("myarea")},
        {QStringLiteral(" Lead"), QStringLiteral("-lead")},
        {QStringLiteral("Ωmega 2"), QStringLiteral("ωmega-2")},
        {QStringLiteral("!!!"), QString()},
    };
    for (const auto &[name, slug] : cases)
        EXPECT_EQ(AreaSlug::slugify(name), slug) << name.toStdString();
}

TEST(AreasList, BuildsCountsAndSortsStably)
{
    // The rows cover a tie (a and c both at 20), a missing name, a sort order given as text, and a
    // row with neither id nor name. Sorting gives 1, 10, 20, 20, 999, that is the row without an
    // id, then b, a, c, d.
    const QJsonArray config = rows(R"([
        {"id": "a", "name": "A", "sort_order": 20},
        {"id": "b", "name": "B", "sort_order": 10, "focus": true, "calendars": ["Work", "Team"]},
        {"id": "c", "sort_order": 20},
        {"id": "d", "name": "D", "sort_order": "5"},
        {"sort_order": 1}
    ])");
    // Only p3 and p4 are closed, because the state is compared by exact spelling. Area a therefore
    // counts p1, whose "A" matches regardless of case, and p2, whose "done" still counts as open.
    // Area b counts p5 although it has no state.
    const QJsonArray projects = rows(R"([
        {"task_id": "p1", "area_id": "A", "state": "PROJECT"},
        {"task_id": "p2", "area": "a", "state": "done"},
        {"task_id": "p3", "area_id": "a", "state": "DONE"},
        {"task_id": "p4", "area_id": "a", "state": "CANCELLED"},
        {"task_id": "p5", "area_id": "b"},
        {"task_id": "p6", "state": "PROJECT"},
        {"task_id": "p7", "area_id": "", "state": "PROJECT"}
    ])");
    Delegate sam;
    sam.name = QStringLiteral("Sam");
    sam.imapFolderIds = {QStringLiteral("imap.example.org:sam:INBOX")};
    // The delegate comes from a lookup called with the area's id, so the list can be tested
    // without a delegate store. Only b gets an answer here, and its row must then carry both Sam's
    // name and Sam's mail folders.
    const auto list = AreasViewModel::build(config, projects, [&](const QString &id) -> std::optional<Delegate> {
        if (id == u"b")
            return sam;
        return std::nullopt;
    });
    // Equal sort orders keep the configuration's order; a text sort order is 999.
    EXPECT_EQ(ids(list), (QStringList{QString(), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"),
                                      QStringLiteral("d")}));
    EXPECT_EQ(list.at(0).name, QString());
    EXPECT_EQ(list.at(0).projectCount, 2); // the projects without an area key
    EXPECT_EQ(list.at(1).projectCount, 1);
    EXPECT_TRUE(list.at(1).isFocus);
    EXPECT_EQ(list.at(1).calendars, (QStringList{QStringLiteral("Work"), QStringLiteral("Team")}));
    EXPECT_EQ(list.at(1).delegate, QStringLiteral("Sam"));
    EXPECT_EQ(list.at(1).imapFolderIds, sam.imapFolderIds);
    EXPECT_EQ(list.at(2).projectCount, 2); // letter case of the area ignored; "done" is not DONE
    // An area without a name shows its id instead.
    EXPECT_EQ(list.at(3).name, QStringLiteral("c"));
    EXPECT_EQ(list.at(4).sortOrder, 999);

    // Rows come from the configuration alone: projects without any configured area do not create
    // one.
    EXPECT_TRUE(AreasViewModel::build({}, projects, {}).isEmpty());
}

TEST(AreasList, ReordersByDraggingOntoAnotherArea)
{
    QList<AreaInfo> areas;
    for (const char *id : {"a", "b", "c"}) {
        AreaInfo area;
        area.id = QString::fromLatin1(id);
        areas.append(area);
    }
    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The dragged area takes the index its target had before the move. Dragging a (index 0) onto c
    // (index 2) leaves b, c once a is taken out, and a goes in at index 2, after c. Dragging c
    // onto a puts it at index 0, before a. So a drag forwards lands behind the target and a drag
    // backwards lands in front of it.
    EXPECT_EQ(ids(*AreasViewModel::reordered(areas, QStringLiteral("a"), QStringLiteral("c"))),
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(ids(*AreasViewModel::reordered(areas, QStringLiteral("c"), QStringLiteral("a"))),
              (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ids(*AreasViewModel::reordered(areas, QStringLiteral("b"), QStringLiteral("c"))),
              (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
    // No result means nothing to store: an area dropped on itself, or an id that is not in the
    // list on either side, as when some other text is dropped.
    EXPECT_FALSE(AreasViewModel::reordered(areas, QStringLiteral("b"), QStringLiteral("b")));
    EXPECT_FALSE(AreasViewModel::reordered(areas, QStringLiteral("hello"), QStringLiteral("b")));
    EXPECT_FALSE(AreasViewModel::reordered(areas, QStringLiteral("a"), QStringLiteral("hello")));
    // The reordering works on a copy, so the caller's list keeps its order until it takes over the
    // result.
    EXPECT_EQ(ids(areas), abc);
}

TEST(AreaTabs, ReadsTheStoredOrderLeniently)
{
    const QStringList all{QStringLiteral("Overview"), QStringLiteral("Calendar"), QStringLiteral("Projects"),
                          QStringLiteral("Tasks"),    QStringLiteral("References"), QStringLiteral("Delegates")};
    // Stored names are matched without regard to case; empty entries, unknown names and repeats
    // are skipped. Tabs the text does not mention follow in default order, so the result holds
    // each tab once whatever was stored. For "notes,delegates,projects" the unknown notes is
    // dropped, Delegates and Projects lead, and Overview, Calendar, Tasks and References follow.
    const QList<std::pair<QString, QStringList>> cases{
        {AreaTabs::defaultOrder(), all},
        {QString(), all},
        {QStringLiteral("TASKS,overview"),
         {QStringLiteral("Tasks"), QStringLiteral("Overview"), QStringLiteral("Calendar"), QStringLiteral("Projects"),
          QStringLiteral("References"), QStringLiteral("Delegates")}},
        {QStringLiteral("tasks,,overview"),
         {QStringLiteral("Tasks"), QStringLiteral("Overview"), QStringLiteral("Calendar"), QStringLiteral("Projects"),
          QStringLiteral("References"), QStringLiteral("Delegates")}},
        {QStringLiteral("overview, calendar"), all},
        {QStringLiteral("notes,delegates,projects"),
         {QStringLiteral("Delegates"), QStringLiteral("Projects"), QStringLiteral("Overview"),
          QStringLiteral("Calendar"), QStringLiteral("Tasks"), QStringLiteral("References")}},
        {QStringLiteral("tasks,tasks"),
         {QStringLiteral("Tasks"), QStringLiteral("Overview"), QStringLiteral("Calendar"), QStringLiteral("Projects"),
          QStringLiteral("References"), QStringLiteral("Delegates")}},
    };
    for (const auto &[stored, expected] : cases)
        EXPECT_EQ(tabNames(AreaTabs::ordered(stored)), expected) << stored.toStdString();

    // The stored selection is stricter than the stored order: it must match the raw name exactly.
    // "Projects" is found, while "projects", like no value at all, falls back to the overview.
    EXPECT_EQ(AreaTabs::selected(std::nullopt), AreaTab::overview);
    EXPECT_EQ(AreaTabs::selected(QStringLiteral("Projects")), AreaTab::projects);
    EXPECT_EQ(AreaTabs::selected(QStringLiteral("projects")), AreaTab::overview);
}

TEST(AreaTabs, DraggingATabStoresTheNewOrder)
{
    // A tab moves by the same rule as an area: it takes the index its target had. Overview leaves
    // index 0, the rest closes up to calendar, projects, tasks, and overview goes in at index 2,
    // behind projects. The text to store is in lower case.
    const auto first = AreaTabs::moved(AreaTabs::defaultOrder(), AreaTab::overview, AreaTab::projects);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, QStringLiteral("calendar,projects,overview,tasks,references,delegates"));
    // Starts from the result of the first move, which shows that the written text can be read back
    // and moved again. Projects goes from index 1 to calendar's index 0.
    const auto second = AreaTabs::moved(*first, AreaTab::projects, AreaTab::calendar);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, QStringLiteral("projects,calendar,overview,tasks,references,delegates"));
    EXPECT_EQ(*AreaTabs::moved(AreaTabs::defaultOrder(), AreaTab::delegates, AreaTab::calendar),
              QStringLiteral("overview,delegates,calendar,projects,tasks,references"));
    // A tab dropped on itself gives no text, so there is nothing to store.
    EXPECT_FALSE(AreaTabs::moved(AreaTabs::defaultOrder(), AreaTab::tasks, AreaTab::tasks));
}

// In a narrow dashboard the tab bar's tabs share its width: each shows
// within the row (its name elided, whole in its tooltip) instead of the row
// running past the dashboard's edge.
TEST(AreaTabs, ANarrowRowShrinksItsTabsInsteadOfCuttingThem)
{
    // The row is the parent of the layout and the buttons, so they are deleted with it.
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    AreaTabButton::DraggedTab dragged;
    QList<AreaTabButton *> buttons;
    for (AreaTab tab : AreaTabs::all()) {
        buttons.append(new AreaTabButton(tab, &dragged, &row));
        layout->addWidget(buttons.last());
    }
    layout->addStretch(1);
    // Margins take 24 of the 340 pixels and the five gaps between six tabs take 20, which leaves
    // 296, or about 49 for each tab. That must be less than a tab's size hint, or the width check
    // below would fail.
    row.resize(340, 50);
    row.show();
    // Geometry is only settled once the window is on screen, so the test stops here if it is not
    // exposed in time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    for (AreaTabButton *button : buttons) {
        EXPECT_TRUE(row.rect().contains(button->geometry())) << button->objectName().toStdString();
        EXPECT_LT(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        // Grabbing paints the button at its narrow width, so the tooltip is read after a paint and
        // not before one.
        button->grab();
        EXPECT_EQ(button->toolTip(), AreaTabs::title(button->tab()));
    }
    // With room, each shows its whole name.
    row.resize(1200, 50);
    // Lets pending resize and layout events run before the new widths are read.
    QCoreApplication::processEvents();
    for (AreaTabButton *button : buttons)
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
}

// A Wednesday noon; weeks start on Monday.
const QDateTime fixedNow(QDate(2026, 12, 16), QTime(12, 0));

// Writes a local time as ISO text in UTC, with the Z at its end. The zone matters: the assembly
// leaves out dates that come without one, as the event and velocity tests show. It also keeps the
// expected weeks the same in whichever time zone the tests run.
QString utc(const QDateTime &local)
{
    return local.toUTC().toString(Qt::ISODate);
}

// The base rows for several dashboard tests. For the area work only p1 and p2 are open projects:
// p3 and p4 are closed, p5 belongs to home and p6 names no area. Some rows use "area_id" and
// others "area", and both must be read.
AreaDashboardAssembly::Inputs dashboardInputs()
{
    AreaDashboardAssembly::Inputs in;
    in.projects = rows(R"([
        {"task_id": "p1", "title": "Plan trip  [3/7]", "area_id": "work", "state": "PROJECT", "file": "/w.org",
         "line": 4, "properties": {"FOCUS": "T", "OUTCOME": "Booked", "EVERGREEN": "true"},
         "deadline": "2026-12-20"},
        {"task_id": "p2", "title": "Move desk", "area": "work"},
        {"task_id": "p3", "title": "Done one", "area_id": "work", "state": "DONE"},
        {"task_id": "p4", "title": "Dropped", "area_id": "work", "state": "CANCELLED"},
        {"task_id": "p5", "title": "Elsewhere", "area_id": "home", "state": "PROJECT"},
        {"task_id": "p6", "title": "Nowhere", "state": "PROJECT", "properties": {"FOCUS": true}}
    ])");
    // p1 gets t1 and t2 by "project_id" and t3 by its PROJECT property. The row p1 among the tasks
    // is the project itself and must not be counted as its own task. The s rows are the candidates
    // for standalone tasks: s6 has an empty "project_id", which counts as no project even though a
    // property names p2.
    in.tasks = rows(R"([
        {"task_id": "t1", "title": "Book hotel", "state": "NEXT", "project_id": "p1", "area_id": "work",
         "properties": {"Effort": "1:30"}},
        {"task_id": "t2", "title": "Pick dates", "state": "DONE", "project_id": "p1", "area_id": "work"},
        {"task_id": "t3", "title": "Pack [1/2]", "state": "TODO", "properties": {"PROJECT": "p1", "EFFORT": "0:45"},
         "area_id": "work"},
        {"task_id": "p1", "title": "Plan trip", "state": "PROJECT", "project_id": "p1", "area_id": "work"},
        {"task_id": "s1", "title": "b", "state": "NEXT", "area_id": "work"},
        {"task_id": "s2", "title": "a", "state": "TODO", "area_id": "work"},
        {"task_id": "s3", "title": "a", "state": "NEXT", "area_id": "work"},
        {"task_id": "s4", "title": "a", "state": "X", "area": "work"},
        {"task_id": "s5", "title": "c", "state": "CANCELLED", "area_id": "work"},
        {"task_id": "s6", "title": "linked by property", "state": "TODO", "area_id": "work", "project_id": "",
         "properties": {"PROJECT": "p2"}},
        {"task_id": "s7", "title": "done", "state": "DONE", "area_id": "work"},
        {"task_id": "s8", "title": "other", "state": "NEXT", "area_id": "home"}
    ])");
    in.config = QJsonDocument::fromJson(R"({"areas": [{"id": "work", "calendars": ["Work"]}, {"id": "home"}]})")
                    .object();
    return in;
}

TEST(AreaDashboardData, ProjectsOfTheAreaWithTheirTasks)
{
    const DashboardData data =
        AreaDashboardAssembly::assemble(dashboardInputs(), QStringLiteral("work"), 4, fixedNow, Qt::Monday);
    ASSERT_EQ(data.projects.size(), 2);
    const DashboardProject &trip = data.projects.at(0);
    // The progress marker "[3/7]" and the spaces before it are cut from a project's title, whereas
    // a task keeps its own, as "Pack [1/2]" does below.
    EXPECT_EQ(trip.title, QStringLiteral("Plan trip"));
    EXPECT_EQ(trip.file, QStringLiteral("/w.org"));
    EXPECT_EQ(trip.line, 4);
    // The counts come from the task rows (t1, t2 and t3, of which t2 is done) and not from the
    // numbers in the title's marker.
    EXPECT_EQ(trip.taskCount, 3);
    EXPECT_EQ(trip.doneCount, 1);
    EXPECT_EQ(titles(trip.tasks), (QStringList{QStringLiteral("NEXT Book hotel"), QStringLiteral("TODO Pack [1/2]")}));
    EXPECT_EQ(titles(trip.doneTasks), QStringList{QStringLiteral("DONE Pick dates")});
    EXPECT_TRUE(trip.isFocus);
    EXPECT_FALSE(trip.isEvergreen); // only the text t counts
    EXPECT_EQ(trip.outcome, QStringLiteral("Booked"));
    // 1:30 is 90 minutes and 0:45 is 45, together 135. One row spells the property "Effort" and
    // the other "EFFORT", and both are read.
    EXPECT_EQ(trip.totalEffortMinutes(), 135);
    ASSERT_TRUE(trip.deadline);
    EXPECT_EQ(trip.deadline->date(), QDate(2026, 12, 20));
    EXPECT_EQ(data.projects.at(1).id, QStringLiteral("p2"));
    EXPECT_EQ(data.projects.at(1).taskCount, 0); // "project_id" wins over the PROJECT property
    EXPECT_EQ(data.projects.at(1).line, 1);
}

// An area of many thousands of projects is made by a few threads, each
// filling its own range: every project keeps its row's place, its own tasks
// and counts; projects of another area or closed ones stay out.
TEST(AreaDashboardData, ManyProjectsKeepTheirOrderAndTheirTasks)
{
    AreaDashboardAssembly::Rows in;
    constexpr int projects = 9001;
    for (int p = 0; p < projects; ++p) {
        DashboardRow project;
        project.taskId = QStringLiteral("p%1").arg(p);
        project.title = QStringLiteral("Project %1").arg(p);
        // The remainders make every result computable from p alone. Projects with a last digit of
        // 9 are closed, those with p % 7 == 6 belong to home, and each has p % 4 tasks, of which
        // the third is done. Project 3, for example, has t3-0 and t3-1 open and t3-2 done;
        // projects 6 and 9 must be missing from the result.
        project.state = p % 10 == 9 ? QStringLiteral("DONE") : QStringLiteral("PROJECT");
        project.area = p % 7 == 6 ? QStringLiteral("home") : QStringLiteral("work");
        project.line = p;
        in.projects.append(project);
        for (int t = 0; t < p % 4; ++t) {
            DashboardRow task;
            task.taskId = QStringLiteral("t%1-%2").arg(p).arg(t);
            task.title = task.taskId.value();
            task.state = t == 2 ? QStringLiteral("DONE") : QStringLiteral("NEXT");
            task.area = project.area;
            task.projectRef = project.taskId.value();
            in.tasks.append(task);
        }
    }
    const DashboardData data = AreaDashboardAssembly::assembleRows(in, QStringLiteral("work"), 4, fixedNow, Qt::Monday);
    // Index into the assembled list. It moves on only for projects that should be there, so one
    // that is lost, added or out of place makes the ids differ from that point on.
    qsizetype at = 0;
    for (int p = 0; p < projects; ++p) {
        if (p % 10 == 9 || p % 7 == 6)
            continue;
        SCOPED_TRACE(p);
        // Stops the test before the list is read past its end when too few projects came back.
        ASSERT_LT(at, data.projects.size());
        const DashboardProject &project = data.projects.at(at++);
        ASSERT_EQ(project.id, QStringLiteral("p%1").arg(p));
        EXPECT_EQ(project.line, p);
        EXPECT_EQ(project.taskCount, p % 4);
        // Only a project with three tasks has one at t == 2, the one marked done.
        EXPECT_EQ(project.doneCount, p % 4 == 3 ? 1 : 0);
        QStringList open;
        for (int t = 0; t < std::min(p % 4, 2); ++t)
            open.append(QStringLiteral("t%1-%2").arg(p).arg(t));
        QStringList shown;
        for (const DashboardTask &task : project.tasks)
            shown.append(task.id);
        ASSERT_EQ(shown, open);
    }
    // Catches extra projects after the last expected one, which the loop would not see.
    EXPECT_EQ(at, data.projects.size());
}

TEST(AreaDashboardData, StandaloneTasksSortedByStateThenTitle)
{
    const DashboardData data =
        AreaDashboardAssembly::assemble(dashboardInputs(), QStringLiteral("work"), 4, fixedNow, Qt::Monday);
    EXPECT_EQ(titles(data.standaloneTasks),
              (QStringList{QStringLiteral("NEXT a"), QStringLiteral("NEXT b"), QStringLiteral("TODO a"),
                           QStringLiteral("TODO linked by property"), QStringLiteral("CANCELLED c"),
                           QStringLiteral("X a")}));
}

TEST(AreaDashboardData, EventsOfLinkedCalendarsByCalendarWeek)
{
    AreaDashboardAssembly::Inputs in = dashboardInputs();
    // With weeks starting on Monday and now on the 16th, this week runs from the 14th to the 20th,
    // last week from the 7th to the 13th and next week from the 21st to the 27th.
    const QDate monday(2026, 12, 14);
    auto event = [](const char *id, const char *calendar, const QDateTime &start) {
        return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                           {QStringLiteral("title"), QString::fromLatin1(id)},
                           {QStringLiteral("calendar"), QString::fromLatin1(calendar)},
                           {QStringLiteral("start"), utc(start)}};
    };
    // The events sit on the edges of those weeks. Monday at 0:00 belongs to this week and Sunday
    // at 23:59 to the last; the 6th is too old and the 28th at 0:00 too far ahead. The calendar
    // "work" does not match the linked "Work", since case counts here, and events without a start
    // or without a time zone are dropped.
    in.events = {
        event("late", "Work", QDateTime(monday.addDays(2), QTime(18, 0))),
        event("monday", "Work", QDateTime(monday, QTime(0, 0))),
        event("sunday", "Work", QDateTime(monday.addDays(-1), QTime(23, 59))),
        event("prev-monday", "Work", QDateTime(monday.addDays(-7), QTime(9, 0))),
        event("too-old", "Work", QDateTime(monday.addDays(-8), QTime(9, 0))),
        event("next", "Work", QDateTime(monday.addDays(8), QTime(9, 0))),
        event("two-ahead", "Work", QDateTime(monday.addDays(14), QTime(0, 0))),
        event("case", "work", QDateTime(monday.addDays(1), QTime(9, 0))),
        QJsonObject{{QStringLiteral("title"), QStringLiteral("no start")}, {QStringLiteral("calendar"), QStringLiteral("Work")}},
        QJsonObject{{QStringLiteral("title"), QStringLiteral("local")}, {QStringLiteral("calendar"), QStringLiteral("Work")},
                    {QStringLiteral("start"), QStringLiteral("2026-12-15 09:00:00")}},
    };
    const DashboardData data = AreaDashboardAssembly::assemble(in, QStringLiteral("work"), 4, fixedNow, Qt::Monday);
    auto eventIds = [](const QList<AreaCalendarEvent> &events) {
        QStringList list;
        for (const AreaCalendarEvent &e : events)
            list.append(e.id);
        return list;
    };
    EXPECT_EQ(eventIds(data.lastWeekEvents), (QStringList{QStringLiteral("prev-monday"), QStringLiteral("sunday")}));
    // Sorted by start: "late" comes first in the input but last here.
    EXPECT_EQ(eventIds(data.thisWeekEvents), (QStringList{QStringLiteral("monday"), QStringLiteral("late")}));
    EXPECT_EQ(eventIds(data.nextWeekEvents), QStringList{QStringLiteral("next")});

    // An area without linked calendars shows no events at all.
    const DashboardData home = AreaDashboardAssembly::assemble(in, QStringLiteral("home"), 4, fixedNow, Qt::Monday);
    EXPECT_TRUE(home.lastWeekEvents.isEmpty() && home.thisWeekEvents.isEmpty() && home.nextWeekEvents.isEmpty());
}

// Unlike the events, these weeks are blocks of seven days counted back from now, not calendar
// weeks. Three days before Wednesday is a Sunday, in the previous calendar week, yet it falls into
// the bar "Now".
TEST(AreaDashboardData, WeeklyVelocity)
{
    AreaDashboardAssembly::Inputs in;
    // Builds a finished task whose date sits under the given key, so the same helper serves
    // completed and archived rows.
    auto done = [](const char *key, const QString &when, const char *area = "work") {
        return QJsonObject{{QStringLiteral("state"), QStringLiteral("DONE")},
                           {QStringLiteral("area_id"), QString::fromLatin1(area)},
                           {QString::fromLatin1(key), when}};
    };
    in.tasks = {
        done("completed_at", utc(fixedNow.addDays(-3))),                    // Now
        done("completed_at", utc(fixedNow.addDays(2))),                     // less than a week ahead: Now
        done("completed_at", utc(fixedNow.addDays(-10))),                   // 1w
        done("completed_at", utc(fixedNow.addDays(-28))),                   // counted, in no bar
        done("completed_at", utc(fixedNow.addDays(-29))),                   // too old
        done("completed_at", QStringLiteral("2026-12-15 09:00:00")),        // no zone: not read
        done("completed_at", utc(fixedNow.addDays(-1)), "home"),            // another area
        QJsonObject{{QStringLiteral("state"), QStringLiteral("TODO")}, {QStringLiteral("area_id"), QStringLiteral("work")},
                    {QStringLiteral("completed_at"), utc(fixedNow.addDays(-1))}},
    };
    // The completion date is tried first and the archive date is used when it is missing or cannot
    // be read. Twenty days back is two whole weeks, so the first row goes into "2w".
    in.archived = {
        done("archived_at", utc(fixedNow.addDays(-20))), // 2w, by its archive date
        QJsonObject{{QStringLiteral("state"), QStringLiteral("DONE")}, {QStringLiteral("area"), QStringLiteral("work")},
                    {QStringLiteral("completed_at"), QStringLiteral("garbage")},
                    {QStringLiteral("archived_at"), utc(fixedNow.addDays(-4))}}, // Now
    };
    const DashboardData four = AreaDashboardAssembly::assemble(in, QStringLiteral("work"), 4, fixedNow, Qt::Monday);
    // Bars run from oldest to newest, and a week without finished tasks keeps its bar with a zero.
    // Only the last is marked as the current one.
    const QList<WeekStat> expected{{QStringLiteral("3w"), 0, false},
                                   {QStringLiteral("2w"), 1, false},
                                   {QStringLiteral("1w"), 1, false},
                                   {QStringLiteral("Now"), 3, true}};
    EXPECT_EQ(four.weeklyStats, expected);
    // The bars add up to 5, and the task from exactly 28 days ago makes it 6: it is inside the
    // time span but four whole weeks back, while the bars stop at three. The average divides this
    // total by the number of weeks, 6 / 4 = 1.5.
    EXPECT_EQ(four.completedTotal, 6);
    EXPECT_EQ(four.completedThisWeek, 3);
    EXPECT_DOUBLE_EQ(four.avgPerWeek, 1.5);
    EXPECT_EQ(four.maxWeeklyCount(), 3);

    const DashboardData one = AreaDashboardAssembly::assemble(in, QStringLiteral("work"), 1, fixedNow, Qt::Monday);
    ASSERT_EQ(one.weeklyStats.size(), 1);
    EXPECT_EQ(one.weeklyStats.first().label, QStringLiteral("Now"));
    EXPECT_DOUBLE_EQ(one.avgPerWeek, double(one.completedTotal));

    // The bars' labels are in the interface language.
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish);
    LanguageManager::setActiveTable(*danish);
    const DashboardData inDanish = AreaDashboardAssembly::assemble(in, QStringLiteral("work"), 2, fixedNow, Qt::Monday);
    // The active table is shared by the whole process. It is reset right after the call and before
    // any check, so that a failing check cannot leave Danish on for later tests.
    LanguageManager::setActiveTable(StringTable());
    ASSERT_EQ(inDanish.weeklyStats.size(), 2);
    EXPECT_EQ(inDanish.weeklyStats.first().label, QStringLiteral("1u"));
    EXPECT_EQ(inDanish.weeklyStats.last().label, QStringLiteral("Nu"));

    const DashboardData none = AreaDashboardAssembly::assemble({}, QStringLiteral("work"), 4, fixedNow, Qt::Monday);
    EXPECT_EQ(none.completedTotal, 0);
    EXPECT_DOUBLE_EQ(none.avgPerWeek, 0.0);
    // Data assembled from no rows has a highest count of 0, while a DashboardData that was never
    // assembled answers 1. Code that divides by this value must therefore expect 0.
    EXPECT_EQ(none.maxWeeklyCount(), 0);
    EXPECT_EQ(DashboardData().maxWeeklyCount(), 1);
}

TEST(AreaDashboardData, EachProjectCountsItsTasksFinishedThisWeek)
{
    AreaDashboardAssembly::Inputs in;
    in.projects = rows(R"([
        {"task_id": "p1", "title": "Launch", "state": "PROJECT", "area_id": "work"},
        {"task_id": "p2", "title": "Quiet", "state": "PROJECT", "area_id": "work"}
    ])");
    // Gives each row a fresh id, so that no two rows share one. A null key leaves the date out
    // altogether.
    auto task = [](const char *project, const char *state, const char *key, const QString &when) {
        QJsonObject row{{QStringLiteral("task_id"), QUuid::createUuid().toString()},
                        {QStringLiteral("state"), QString::fromLatin1(state)},
                        {QStringLiteral("area_id"), QStringLiteral("work")},
                        {QStringLiteral("project_id"), QString::fromLatin1(project)}};
        if (key)
            row.insert(QString::fromLatin1(key), when);
        return row;
    };
    in.tasks = {
        task("p1", "DONE", "completed_at", utc(fixedNow.addDays(-2))),  // counts
        task("p1", "DONE", "completed_at", utc(fixedNow.addDays(-6))),  // counts
        task("p1", "DONE", "completed_at", utc(fixedNow.addDays(-8))),  // last week
        task("p1", "DONE", nullptr, {}),                                // no date
        task("p1", "TODO", "completed_at", utc(fixedNow.addDays(-1))),  // not done
        task("p1", "DONE", "completed_at", QStringLiteral("2026-12-15 09:00")), // no zone
        task("p2", "DONE", "completed_at", utc(fixedNow.addDays(-10))),
    };
    in.archived = {
        // archived out of p1 yesterday: named by its PROJECT property
        QJsonObject{{QStringLiteral("state"), QStringLiteral("DONE")}, {QStringLiteral("area_id"), QStringLiteral("work")},
                    {QStringLiteral("archived_at"), utc(fixedNow.addDays(-1))},
                    {QStringLiteral("properties"), QJsonObject{{QStringLiteral("PROJECT"), QStringLiteral("p1")}}}},
        // names no project: counts for the area only
        QJsonObject{{QStringLiteral("state"), QStringLiteral("DONE")}, {QStringLiteral("area_id"), QStringLiteral("work")},
                    {QStringLiteral("completed_at"), utc(fixedNow.addDays(-1))}},
    };
    const DashboardData data = AreaDashboardAssembly::assemble(in, QStringLiteral("work"), 4, fixedNow, Qt::Monday);
    ASSERT_EQ(data.projects.size(), 2);
    // The tasks from two and six days ago and the one archived yesterday make three. As with the
    // bars, the week is the last seven days, so the task from eight days ago is left out.
    EXPECT_EQ(data.projects.at(0).completedThisWeek, 3);
    EXPECT_EQ(data.projects.at(1).completedThisWeek, 0);
    // Counts the DONE rows in the task list, with or without a usable date. The archived row is
    // not among them, although it does count for the week.
    EXPECT_EQ(data.projects.at(0).doneCount, 5); // the done counts are unchanged by dates
    // The area's figure is one higher than p1's because it includes the archived task that names
    // no project.
    EXPECT_EQ(data.completedThisWeek, 4);
}

AreaInfo workArea()
{
    AreaInfo area;
    area.id = QStringLiteral("work");
    area.name = QStringLiteral("Work");
    area.description = QStringLiteral("Day job");
    area.icon = QStringLiteral("💼");
    area.calendars = {QStringLiteral("A"), QStringLiteral("B")};
    return area;
}

TEST(AreaSave, RenamesOnlyWhenTheNameChangesTheId)
{
    const AreaInfo area = workArea();
    struct Case {
        const char *name;
        bool rename;
        const char *newId;
    };
    // A rename is judged by the slugs of the names. "WORK" and "Work" both give "work", so the id
    // stays and only the name changes; "Day Job" gives "day-job" and needs a new id.
    const Case cases[] = {
        {"Work", false, "work"},     // untouched
        {"WORK", false, "work"},     // a new spelling with the same slug
        {"Day Job", true, "day-job"},
    };
    for (const Case &c : cases) {
        const AreaSave::Values values{QString::fromUtf8(c.name), area.description, area.icon, area.calendars};
        EXPECT_EQ(AreaSave::isRename(area, values), c.rename) << c.name;
        EXPECT_EQ(AreaSave::newId(area, values), QString::fromLatin1(c.newId)) << c.name;
    }
    // An id that is not the slug of the name is left alone while the name is.
    AreaInfo numbered = area;
    numbered.id = QStringLiteral("01-work");
    EXPECT_FALSE(AreaSave::isRename(numbered, {QStringLiteral("Work"), {}, {}, {}}));

    // The order of the calendars does not count as a change, but dropping one does.
    EXPECT_FALSE(AreaSave::changesAnything(
        area, {area.name, area.description, area.icon, {QStringLiteral("B"), QStringLiteral("A")}}));
    EXPECT_TRUE(AreaSave::changesAnything(area, {area.name, QStringLiteral("Job"), area.icon, area.calendars}));
    EXPECT_TRUE(AreaSave::changesAnything(area, {area.name, area.description, area.icon, {QStringLiteral("A")}}));
}

TEST(AreaSave, RefusesEmptyAndTakenIds)
{
    const AreaInfo area = workArea();
    const QStringList existing{QStringLiteral("work"), QStringLiteral("home")};
    // Only the name matters here, so the other values stay empty. The list of existing ids
    // includes the area's own.
    auto refused = [&](const char *name) {
        return AreaSave::refusal(area, {QString::fromUtf8(name), {}, {}, {}}, existing).has_value();
    };
    // A name needs a usable slug: "?!" loses all its characters. A name of spaces is refused as
    // well, even though slugs turn spaces into hyphens.
    EXPECT_TRUE(refused(""));
    EXPECT_TRUE(refused("   "));
    EXPECT_TRUE(refused("?!"));
    // Both spellings give "home", which another area has. "Work" gives an id that is also in the
    // list, but it is the area's own, so keeping the name is allowed.
    EXPECT_TRUE(refused("Home"));
    EXPECT_TRUE(refused("HOME"));
    EXPECT_FALSE(refused("Work"));
    EXPECT_FALSE(refused("Day Job"));
}

DashboardProject tripProject()
{
    DashboardProject project;
    project.id = QStringLiteral("p1");
    project.title = QStringLiteral("Plan trip");
    project.areaId = QStringLiteral("work");
    return project;
}

TEST(ProjectEditForm, LoadsTheProjectsPropertiesAndSendsOnlyChanges)
{
    // The form finds its row by the project's id and not by position, which is why another row
    // comes first.
    const QJsonArray tasks = rows(R"([
        {"task_id": "x", "title": "Other"},
        {"task_id": "p1", "title": "Plan trip [1/2]", "properties": {"OUTCOME": "Booked", "ONGOING": "T"}}
    ])");
    const auto loaded = ProjectEditForm::load(tripProject(), tasks);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title, QStringLiteral("Plan trip"));
    EXPECT_EQ(loaded->outcome, QStringLiteral("Booked"));
    // A property the row lacks loads as an empty text.
    EXPECT_EQ(loaded->description, QString());
    EXPECT_TRUE(loaded->isEvergreen);
    EXPECT_FALSE(loaded->evergreenStored);
    // Without a row for the project there is nothing to edit, and no form is returned.
    EXPECT_FALSE(ProjectEditForm::load(tripProject(), rows(R"([{"task_id": "p9"}])")));

    using M = ProjectEditForm::Member;
    // An evergreen project known only by ONGOING is written as EVERGREEN.
    EXPECT_EQ(ProjectEditForm::changes(*loaded, *loaded), QList<M>{M::evergreen});
    ProjectEditForm plain = *loaded;
    // With the flag already stored under its current name, comparing a form with itself gives no
    // changes. This makes it a clean starting point for the edits below.
    plain.evergreenStored = true;
    EXPECT_TRUE(ProjectEditForm::changes(plain, plain).isEmpty());

    ProjectEditForm edited = plain;
    edited.title = QStringLiteral("Plan a trip");
    edited.areaId = QStringLiteral("home");
    edited.isFocus = true;
    edited.outcome.clear();
    edited.description = QStringLiteral("Summer");
    // The changes come in a fixed order of members. Clearing the outcome counts as a change, so
    // the stored value can be removed, and the untouched evergreen flag is not listed.
    EXPECT_EQ(ProjectEditForm::changes(plain, edited),
              (QList<M>{M::title, M::area, M::focus, M::outcome, M::description}));
    edited.areaId.clear(); // no choice is never a move
    EXPECT_FALSE(ProjectEditForm::movesArea(plain, edited));
}

TEST(ProjectEditForm, OffersAreasWithAnIdAndAName)
{
    // A choice needs both an id to store and a name to show, so the last two rows are dropped. An
    // area without an icon gets a folder.
    const auto choices = ProjectEditForm::areaChoices(rows(R"([
        {"id": "work", "name": "Work", "icon": "W"},
        {"id": "home", "name": "Home"},
        {"id": "nameless"},
        {"name": "No id"}
    ])"));
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices.at(0).icon, QStringLiteral("W"));
    EXPECT_EQ(choices.at(1).icon, QStringLiteral("📁"));
}

} // namespace areas_logic

// A dashboard task and project answer a shared row with their own fields:
// no focus, project or names for the task; no area name and no NEXT count for
// the project, whose done tasks are its completed count.
TEST(DashboardRecords, RowDataAnswersWithTheirOwnFields)
{
    const DashboardTask task = DashboardTask::fromRow(QJsonDocument::fromJson(R"({"task_id": "t1",
        "title": "Call", "state": "NEXT", "deadline": "2025-03-01T09:00:00Z", "file": "/gtd/a.org", "line": 4,
        "area_id": "home", "project_id": "p1", "project": "Move", "area": "Home",
        "properties": {"FOCUS": "t"}})").object());
    // The row gives a focus flag, a project id, a project name and an area name, so the checks
    // below prove that these are left out on purpose and not merely absent from the input.
    const GTDTaskRowDataProtocol t = task.rowData();
    EXPECT_EQ(t.id, QStringLiteral("t1"));
    EXPECT_EQ(t.title, QStringLiteral("Call"));
    EXPECT_EQ(t.state, QStringLiteral("NEXT"));
    EXPECT_FALSE(t.isFocus);
    EXPECT_EQ(t.deadline, QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(t.file, QStringLiteral("/gtd/a.org"));
    EXPECT_EQ(t.line, 4);
    EXPECT_EQ(t.areaId, QStringLiteral("home"));
    // The project id is an empty text, whereas the project and area names have no value at all.
    // Code that reads the shared row has to handle both forms.
    EXPECT_EQ(t.projectId, QString());
    EXPECT_FALSE(t.projectName);
    EXPECT_FALSE(t.areaName);
    EXPECT_FALSE(t.isRecurring);

    DashboardProject project;
    project.id = QStringLiteral("p1");
    project.title = QStringLiteral("Move");
    project.areaId = QStringLiteral("home");
    project.file = QStringLiteral("/gtd/a.org");
    project.line = 2;
    project.isFocus = true;
    project.taskCount = 5;
    project.doneCount = 3;
    const GTDProjectRowDataProtocol p = project.rowData();
    EXPECT_EQ(p.id, QStringLiteral("p1"));
    EXPECT_EQ(p.title, QStringLiteral("Move"));
    EXPECT_EQ(p.areaId, QStringLiteral("home"));
    EXPECT_FALSE(p.areaName);
    EXPECT_EQ(p.file, QStringLiteral("/gtd/a.org"));
    EXPECT_EQ(p.line, 2);
    // A project does pass its focus flag on, unlike a task.
    EXPECT_TRUE(p.isFocus);
    EXPECT_EQ(p.taskCount, 5);
    EXPECT_EQ(p.completedCount, 3);
    EXPECT_EQ(p.nextCount, 0);
}

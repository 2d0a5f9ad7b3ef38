/*
 * Checks the logic behind the tasks screen on plain data, without showing a widget: ordering,
 * filtering and grouping of tasks, the stored toolbar order and view mode, drag texts, people and
 * workspaces. Most tests run a table of cases through one function and print the case's name or
 * input when it fails. Tasks are built by small helpers and results are reduced to lists of ids,
 * so an expected order can be read straight from the table. The tests that touch the defaults or
 * the active language change state outside themselves and put it back at their end.
 */
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"
#include "data/TasksViewMode.h"
#include "kit/DelegateInfo.h"
#include "kit/KanbanColumn.h"
#include "kit/TaskDragText.h"
#include "kit/WorkspaceInfo.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"
#include "tasks/TaskListQuery.h"
#include "tasks/TaskListWorker.h"
#include "tasks/ToolbarOrder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Uses one string as id, taskId and title. The expected lists can then name tasks by id, and a
// sort by title follows the ids unless a test sets another title.
TaskItem task(const QString &id, const QString &state = QStringLiteral("TODO"))
{
    TaskItem t;
    t.id = id;
    t.taskId = id;
    t.title = id;
    t.state = state;
    return t;
}

// Accepts any range whose elements bind to a const TaskItem reference, so plain lists and the
// worked-out lists of loaded records go through the same check.
template <typename Tasks>
QStringList ids(const Tasks &tasks)
{
    QStringList out;
    for (const TaskItem &t : tasks)
        out.append(t.taskId);
    return out;
}

// Noon on a fixed day, local time, so "today" does not move under a test.
QDateTime noon()
{
    return QDateTime(QDate(2025, 3, 14), QTime(12, 0));
}

QStringList names(const QList<FilterToolbarItem> &order)
{
    QStringList out;
    for (FilterToolbarItem item : order)
        out.append(FilterToolbarItems::rawValue(item));
    return out;
}

// Each name must be a known raw value, because the optional is dereferenced without a check.
QList<FilterToolbarItem> items(const QStringList &raw)
{
    QList<FilterToolbarItem> out;
    for (const QString &name : raw)
        out.append(*FilterToolbarItems::fromRaw(name));
    return out;
}

} // namespace

// Each sort option on one arrival list: the order it gives, ties in arrival
// order.
TEST(TaskOrdering, EverySortOptionIsStableWithItsFixedDirection)
{
    const QDateTime day = noon();
    QList<TaskItem> arrival;
    auto add = [&](const QString &id, const QString &state, const QString &project, std::optional<QDateTime> deadline,
                   std::optional<QDateTime> created, bool focus) {
        TaskItem t = task(id, state);
        // Task a arrives first but is titled "zebra", so the title order b, c, d, e, a differs
        // from the arrival order.
        t.title = id == QLatin1String("a") ? QStringLiteral("zebra") : id;
        t.project = project;
        // The area repeats the project, which is why both options expect the same order below.
        t.area = project;
        t.deadline = deadline;
        t.createdAt = created;
        t.isFocus = focus;
        arrival.append(t);
    };
    // Tasks c and d share a project and a deadline, while b and e have neither. These pairs show
    // whether ties stay in arrival order and where missing values go.
    add("a", "CANCELLED", "Zeta", day.addDays(2), day.addDays(-1), false);
    add("b", "DONE", "", std::nullopt, std::nullopt, true);
    add("c", "next", "Alpha", day.addDays(1), day, false);
    add("d", "NEXT", "Alpha", day.addDays(1), std::nullopt, true);
    add("e", "WAITING", "", std::nullopt, day.addDays(-3), false);

    const struct {
        TaskSortOption option;
        QStringList expected;
    } cases[] = {
        // Unranked states (CANCELLED, lower-case "next") follow DONE in arrival order.
        {TaskSortOption::state, {"d", "e", "b", "a", "c"}},
        {TaskSortOption::title, {"b", "c", "d", "e", "a"}},
        // Tasks without a project come first.
        {TaskSortOption::project, {"b", "e", "c", "d", "a"}},
        {TaskSortOption::area, {"b", "e", "c", "d", "a"}},
        // Equal deadlines keep arrival order; no deadline last.
        {TaskSortOption::deadline, {"c", "d", "a", "b", "e"}},
        // Newest first; no creation time last.
        {TaskSortOption::created, {"c", "a", "e", "b", "d"}},
        {TaskSortOption::focus, {"b", "d", "a", "c", "e"}},
    };
    for (const auto &c : cases) {
        // The sort works in place, so each case starts from a fresh copy. Otherwise ties would
        // keep the order left by the previous option.
        QList<TaskItem> tasks = arrival;
        TaskSortOptions::sort(tasks, c.option);
        EXPECT_EQ(ids(tasks), c.expected) << TaskSortOptions::rawValue(c.option).toStdString();
    }
    // Without a focused task the focus order is the arrival order exactly.
    QList<TaskItem> plain{task("x"), task("y"), task("z")};
    TaskSortOptions::sort(plain, TaskSortOption::focus);
    EXPECT_EQ(ids(plain), (QStringList{"x", "y", "z"}));
}

TEST(TaskFiltering, FiltersCombineWithTheirDayBoundaries)
{
    const QDateTime now = noon();
    // Every boundary below is an offset from local midnight, while "now" is noon. A deadline at
    // 17:00 is thus still ahead, and one at 00:00 has passed but belongs to today.
    const QDateTime startOfToday = now.date().startOfDay();
    QList<TaskItem> tasks;
    auto add = [&](const QString &id, std::optional<QDateTime> scheduled, std::optional<QDateTime> deadline,
                   const QString &state = QStringLiteral("TODO")) {
        TaskItem t = task(id, state);
        t.scheduled = scheduled;
        t.deadline = deadline;
        tasks.append(t);
    };
    // Scheduled yesterday, yet expected under "today" because its deadline falls on this day.
    add("schedYesterdayDueToday", startOfToday.addDays(-1), startOfToday.addSecs(17 * 3600));
    add("schedToday", startOfToday.addSecs(9 * 3600), std::nullopt);
    // The day ends before the next midnight: a task scheduled exactly one day after startOfToday
    // is not part of today.
    add("schedTomorrowMidnight", startOfToday.addDays(1), startOfToday.addDays(3));
    // Midnight itself belongs to today, so this task is expected under "today" and not under
    // "overdue". The next one, a single second earlier, is the other way round.
    add("dueAtStartOfToday", std::nullopt, startOfToday);
    add("dueASecondEarlier", std::nullopt, startOfToday.addSecs(-1));
    // Finished and cancelled tasks are not overdue, although these two deadlines lie two days
    // back.
    add("doneLate", std::nullopt, startOfToday.addDays(-2), QStringLiteral("DONE"));
    add("cancelledLate", std::nullopt, startOfToday.addDays(-2), QStringLiteral("CANCELLED"));
    // The only task that meets both conditions: scheduled at 08:00 today and due yesterday. With
    // both filters on, a task has to pass each of them.
    add("schedTodayOverdue", startOfToday.addSecs(8 * 3600), startOfToday.addDays(-1));
    // Scheduled and due today, but in state PROJECT, and no case expects it.
    add("project", startOfToday, startOfToday, QStringLiteral("PROJECT"));

    const struct {
        const char *name;
        bool today;
        bool overdue;
        QStringList expected;
    } cases[] = {
        {"today", true, false, {"schedYesterdayDueToday", "schedToday", "dueAtStartOfToday", "schedTodayOverdue"}},
        {"overdue", false, true, {"dueASecondEarlier", "schedTodayOverdue"}},
        {"both", true, true, {"schedTodayOverdue"}},
    };
    for (const auto &c : cases) {
        TaskFilterState filter;
        filter.todayFilter = c.today;
        filter.overdueFilter = c.overdue;
        QList<TaskItem> shown = TaskListQuery::filteredAndSorted(tasks, filter, now);
        QStringList got = ids(shown);
        QStringList want = c.expected;
        // Both sides are sorted because this test is about which tasks are shown, not their order.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(TaskFiltering, SearchStateAreaFocusAndMirroredReminders)
{
    QList<TaskItem> tasks;
    TaskItem a = task("a", "NEXT");
    a.title = QStringLiteral("Call the bank");
    a.areaId = QStringLiteral("work");
    a.isFocus = true;
    TaskItem b = task("b");
    b.title = QStringLiteral("Write");
    // Task b matches the search for "BANK" through its project alone; its title has no such word.
    // Case is ignored.
    b.project = QStringLiteral("Bank move");
    TaskItem mirrored = task("m");
    mirrored.title = QStringLiteral("Bank statement");
    // Upper case here and "Reminders" further down: the area id is recognised as that of reminders
    // in either spelling. This task stays hidden because its list, "Errands", is not enabled.
    mirrored.areaId = QStringLiteral("REMINDERS");
    mirrored.project = QStringLiteral("Errands");
    // A copy that keeps the title "Bank statement", so the search for "BANK" finds it; only the
    // ids, the area's spelling and the list differ from the hidden one.
    TaskItem enabled = mirrored;
    enabled.id = enabled.taskId = QStringLiteral("n");
    enabled.areaId = QStringLiteral("Reminders");
    enabled.project = QStringLiteral("Shopping");
    tasks << a << b << mirrored << enabled;

    const auto shown = [&](const TaskFilterState &f) { return ids(TaskListQuery::filteredAndSorted(tasks, f, noon())); };
    // One filter is changed step by step, so a value stays in force until it is cleared or set
    // back. Each condition is undone before the next one is tried.
    TaskFilterState f;
    f.enabledReminderLists = {QStringLiteral("Shopping")};
    // A reminder of a list that is not enabled stays hidden, also when searched for.
    EXPECT_EQ(shown(f), (QStringList{"a", "b", "n"}));
    f.searchText = QStringLiteral("BANK");
    EXPECT_EQ(shown(f), (QStringList{"a", "b", "n"}));
    f.searchText = QStringLiteral(" ");
    EXPECT_EQ(shown(f), (QStringList{"a", "b", "n"}));
    f.searchText = QStringLiteral("Write");
    EXPECT_EQ(shown(f), (QStringList{"b"}));
    f.searchText.clear();
    f.stateFilter = QStringLiteral("NEXT");
    EXPECT_EQ(shown(f), (QStringList{"a"}));
    // "All" stands for no filter and is not compared with the state: task a is in NEXT and is
    // still found by its area below.
    f.stateFilter = QStringLiteral("All");
    f.areaFilter = QStringLiteral("work");
    EXPECT_EQ(shown(f), (QStringList{"a"}));
    f.areaFilter = QStringLiteral("All");
    f.focusFilter = true;
    EXPECT_EQ(shown(f), (QStringList{"a"}));
}

TEST(TaskGrouping, ProjectGroupsFirstThenFilesByName)
{
    auto make = [](const QString &id, const QString &projectId, const QString &project, const QString &file) {
        TaskItem t = task(id);
        t.projectId = projectId;
        t.project = project;
        t.file = file;
        return t;
    };
    // Title order: a (Zeta) before b (Alpha) in the flat list.
    QList<TaskItem> flat{make("a", "p-z", "Zeta", "/g/Work.org"), make("b", "p-a", "Alpha", "/g/Work.org"),
                         make("c", "", "", "/g/one/Inbox.org"),    make("d", "", "", "/g/two/Inbox.org"),
                         make("e", "", "", ""),                    make("f", "", "", "/g/Alpha.org"),
                         make("g", "p-gone", "", "/g/x.org"),      make("h", "p-named", "Stale name", "/g/x.org")};
    // No option exists for p-gone and its task carries no project name, so that group's name stays
    // empty. For p-named the option's "Real name" wins over the "Stale name" on the task.
    const QList<ProjectOption> projects{{"p-z", "p-z", "Zeta", "", ""},
                                        {"p-a", "p-a", "Alpha", "", ""},
                                        {"p-named", "p-named", "Real name", "", ""}};
    const QList<TaskGroup> groups = TaskListQuery::grouped(flat, projects);
    QStringList keys;
    QStringList groupNames;
    for (const TaskGroup &g : groups) {
        keys.append(g.key);
        groupNames.append(g.name);
    }
    // Project groups come first, sorted by name, with the empty name in front; file groups follow,
    // also by name. That is why "file:Alpha" stands after "project:p-z". A file's key is its name
    // without folder and extension, and a task with no file goes to "Unknown".
    EXPECT_EQ(keys, (QStringList{"project:p-gone", "project:p-a", "project:p-named", "project:p-z", "file:Alpha",
                                 "file:Inbox", "file:Unknown"}));
    EXPECT_EQ(groupNames, (QStringList{"", "Alpha", "Real name", "Zeta", "Alpha", "Inbox", "Unknown"}));
    // The icon tells the two kinds apart: index 0 is a project group, index 5 the Inbox file
    // group.
    EXPECT_EQ(groups.at(0).icon, QStringLiteral("folder.fill"));
    EXPECT_EQ(groups.at(5).icon, QStringLiteral("doc.text"));
    // Two Inbox.org files in different folders share one group, in flat order.
    EXPECT_EQ(ids(groups.at(5).tasks), (QStringList{"c", "d"}));
    // Groups come from the tasks alone, so projects without tasks give none.
    EXPECT_TRUE(TaskListQuery::grouped({}, projects).isEmpty());
}

TEST(TaskGrouping, FoldingAllGroupsIgnoresAndDropsStaleKeys)
{
    QList<TaskGroup> groups(2);
    groups[0].key = QStringLiteral("project:p");
    groups[1].key = QStringLiteral("file:Inbox");
    // With no groups the answer is false, even though the set of collapsed keys matches them
    // exactly.
    EXPECT_FALSE(TaskListQuery::allGroupsCollapsed({}, {}));
    EXPECT_FALSE(TaskListQuery::allGroupsCollapsed({}, {QStringLiteral("file:Old")}));
    EXPECT_TRUE(TaskListQuery::allGroupsCollapsed(groups, {QStringLiteral("project:p"), QStringLiteral("file:Inbox")}));
    // Covering every group is not enough: the left-over key "file:Gone" belongs to no group and
    // makes the answer false.
    EXPECT_FALSE(TaskListQuery::allGroupsCollapsed(
        groups, {QStringLiteral("project:p"), QStringLiteral("file:Inbox"), QStringLiteral("file:Gone")}));
}

// Repair keeps the stored items in their order, drops repeats, and appends the missing ones sorted
// by raw value. From ["sort","state"] come sort and state, then area, expand, focus, today,
// viewMode. An unknown item or unreadable text gives up the stored order altogether and returns
// the default one.
TEST(ToolbarOrderLoad, RepairsWhatIsStored)
{
    const struct {
        const char *name;
        // Absent and empty are different inputs: std::nullopt gives the default order and no
        // write, while "[]" gives all items in alphabetical order and a later write.
        std::optional<QByteArray> stored;
        QStringList expected;
        // The write is "none" when the stored order is complete or absent, "later" when a readable
        // order was filled up or lost a repeat, and "now" when the default order replaces what
        // could not be used.
        ToolbarOrder::Write write;
    } cases[] = {
        {"absent", std::nullopt, {"state", "area", "focus", "today", "sort", "expand", "viewMode"}, ToolbarOrder::Write::none},
        {"complete", QByteArray(R"(["viewMode","state","area","focus","today","sort","expand"])"),
         {"viewMode", "state", "area", "focus", "today", "sort", "expand"}, ToolbarOrder::Write::none},
        {"two", QByteArray(R"(["sort","state"])"), {"sort", "state", "area", "expand", "focus", "today", "viewMode"},
         ToolbarOrder::Write::later},
        {"viewMode and state", QByteArray(R"(["viewMode","state"])"),
         {"viewMode", "state", "area", "expand", "focus", "sort", "today"}, ToolbarOrder::Write::later},
        {"empty", QByteArray("[]"), {"area", "expand", "focus", "sort", "state", "today", "viewMode"},
         ToolbarOrder::Write::later},
        {"no viewMode", QByteArray(R"(["state","area","focus","today","sort","expand"])"),
         {"state", "area", "focus", "today", "sort", "expand", "viewMode"}, ToolbarOrder::Write::later},
        {"unknown item", QByteArray(R"(["state","colour"])"), {"state", "area", "focus", "today", "sort", "expand", "viewMode"},
         ToolbarOrder::Write::now},
        {"not JSON", QByteArray("state,area"), {"state", "area", "focus", "today", "sort", "expand", "viewMode"},
         ToolbarOrder::Write::now},
        {"repeat", QByteArray(R"(["sort","sort","state","area","focus","today","expand","viewMode"])"),
         {"sort", "state", "area", "focus", "today", "expand", "viewMode"}, ToolbarOrder::Write::later},
    };
    for (const auto &c : cases) {
        const ToolbarOrder::Loaded loaded = ToolbarOrder::repair(c.stored);
        EXPECT_EQ(names(loaded.order), c.expected) << c.name;
        EXPECT_EQ(loaded.write, c.write) << c.name;
    }
    // Also pins the default order itself and the compact JSON form, which has no spaces.
    EXPECT_EQ(ToolbarOrder::encode(FilterToolbarItems::allCases()),
              QByteArray(R"(["state","area","focus","today","sort","expand","viewMode"])"));
    // The log has this line even when nothing is stored.
    EXPECT_TRUE(ToolbarOrder::repair(std::nullopt).log.contains(QStringLiteral("✓ No migration needed, using existing order")));
}

TEST(ToolbarOrderLoad, StoredOrderRoundTripsThroughTheDefaults)
{
    // Set up before the defaults are reset, and still there at the second reset, because it is
    // destroyed only when the test returns.
    TempHome home;
    Defaults::resetForTesting();
    EXPECT_FALSE(ToolbarOrder::stored().has_value());
    // Storing does not repair: two items go in and exactly these two come back as JSON. Filling up
    // is left to the load.
    ToolbarOrder::store(items({"sort", "state"}));
    ASSERT_TRUE(ToolbarOrder::stored().has_value());
    EXPECT_EQ(*ToolbarOrder::stored(), QByteArray(R"(["sort","state"])"));
    Defaults::standard().remove(QLatin1String(ToolbarOrder::defaultsKey));
    // A removed key reads as nullopt and not as an empty array, a difference that repair depends
    // on.
    EXPECT_FALSE(ToolbarOrder::stored().has_value());
    Defaults::resetForTesting();
}

// The dragged control is taken out and put in at the index the target had before. Focus (2) over
// sort (4) leaves state, area, today, sort; inserting at 4 puts focus after sort. Dragged towards
// the front, as sort over area, it lands before the target instead.
TEST(ToolbarOrderDrag, EachStepPutsTheDraggedControlAtTheTargetsPlace)
{
    const struct {
        const char *dragged;
        const char *target;
        QStringList expected;
    } cases[] = {
        {"focus", "sort", {"state", "area", "today", "sort", "focus", "expand", "viewMode"}},
        {"sort", "area", {"state", "sort", "area", "focus", "today", "expand", "viewMode"}},
        {"state", "sort", {"area", "focus", "today", "sort", "state", "expand", "viewMode"}},
        {"viewMode", "area", {"state", "viewMode", "area", "focus", "today", "sort", "expand"}},
    };
    for (const auto &c : cases) {
        // The step changes the list in place, so each case begins with the default order.
        QList<FilterToolbarItem> order = FilterToolbarItems::allCases();
        EXPECT_TRUE(ToolbarOrder::reorderStep(order, FilterToolbarItems::fromRaw(QLatin1String(c.dragged)),
                                              *FilterToolbarItems::fromRaw(QLatin1String(c.target))));
        EXPECT_EQ(names(order), c.expected) << c.dragged << " over " << c.target;
    }
    QList<FilterToolbarItem> order = FilterToolbarItems::allCases();
    // False means nothing moved: a control over itself, no control being dragged, or a dragged
    // control that the order does not hold.
    EXPECT_FALSE(ToolbarOrder::reorderStep(order, FilterToolbarItem::sort, FilterToolbarItem::sort));
    EXPECT_FALSE(ToolbarOrder::reorderStep(order, std::nullopt, FilterToolbarItem::sort));
    QList<FilterToolbarItem> partial = items({"state", "area"});
    EXPECT_FALSE(ToolbarOrder::reorderStep(partial, FilterToolbarItem::sort, FilterToolbarItem::state));
    // The refused steps must also leave the order as it was.
    EXPECT_EQ(order, FilterToolbarItems::allCases());
}

TEST(BoardDragText, ColumnsAndRowsReadTheTaskDragText)
{
    const struct {
        QString text;
        // What a column reads from the text: the first part that is not empty. "|x|y" therefore
        // gives "x", and "||" gives nothing.
        std::optional<QString> columnId;
        // A row needs a task and a project, so it reads the text only when two parts are filled:
        // "t1|p1" does, "t1|" does not.
        bool rowReads;
    } cases[] = {
        {QStringLiteral("t1|p1"), QStringLiteral("t1"), true},
        {QStringLiteral("t1|"), QStringLiteral("t1"), false},
        {QStringLiteral("t1"), QStringLiteral("t1"), false},
        {QStringLiteral("|x|y"), QStringLiteral("x"), true},
        {QStringLiteral("||"), std::nullopt, false},
        {QString(), std::nullopt, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TaskDragText::taskId(c.text), c.columnId) << c.text.toStdString();
        EXPECT_EQ(TaskDragText::taskAndProject(c.text).has_value(), c.rowReads) << c.text.toStdString();
    }
    // The bar is written even without a project. By the table above, such a text is read by a
    // column but not by a row.
    EXPECT_EQ(TaskDragText::make(QStringLiteral("t"), QString()), QStringLiteral("t|"));
    EXPECT_EQ(KanbanColumns::fromRaw(QStringLiteral("NEXT")), KanbanColumn::next);
    // Raw values must match exactly; neither lower case nor a trailing line break is accepted.
    EXPECT_FALSE(KanbanColumns::fromRaw(QStringLiteral("next")).has_value());
    EXPECT_FALSE(KanbanColumns::fromRaw(QStringLiteral("TODO\n")).has_value());
    EXPECT_EQ(KanbanColumns::displayName(KanbanColumn::waiting), QStringLiteral("WAITING"));
}

TEST(TasksViewModeStore, OnlyTheTwoRawValuesRead)
{
    TempHome home;
    Defaults::resetForTesting();
    // With nothing stored the list is the default.
    EXPECT_EQ(TasksViewModes::stored(), TasksViewMode::list);
    // An unknown value reads as the list too. The board's raw value is "kanban", not "board".
    Defaults::standard().setValue(QStringLiteral("tasksViewMode"), QStringLiteral("board"));
    EXPECT_EQ(TasksViewModes::stored(), TasksViewMode::list);
    TasksViewModes::store(TasksViewMode::kanban);
    EXPECT_EQ(Defaults::standard().string(QStringLiteral("tasksViewMode")), QStringLiteral("kanban"));
    EXPECT_EQ(TasksViewModes::stored(), TasksViewMode::kanban);
    Defaults::resetForTesting();
}

TEST(WaitingForPeople, ConfigPeopleFilterAndTrim)
{
    // The four entries differ in what they lack. A missing id, or one that is a number, is
    // replaced by the name; an entry without a name is dropped. Three people are left.
    const QJsonObject config{{QStringLiteral("people"),
                              QJsonArray{QJsonObject{{"id", "anna"}, {"name", "Anna"}, {"email", "anna@x.org"}},
                                         QJsonObject{{"name", "Hanne"}},
                                         QJsonObject{{"id", "x"}},
                                         QJsonObject{{"id", 7}, {"name", "Jonas"}}}}};
    const auto people = DelegateInfo::fromConfig(config);
    ASSERT_TRUE(people.has_value());
    ASSERT_EQ(people->size(), 3);
    EXPECT_EQ(people->at(0).email, QStringLiteral("anna@x.org"));
    EXPECT_EQ(people->at(1).id, QStringLiteral("Hanne"));
    EXPECT_EQ(people->at(2).id, QStringLiteral("Jonas"));
    // A config without people gives no value at all, which a caller can tell from an empty list.
    EXPECT_FALSE(DelegateInfo::fromConfig(QJsonObject{}).has_value());

    QStringList got;
    for (const DelegateInfo &p : DelegateInfo::filtered(*people, QStringLiteral("AN")))
        got.append(p.name);
    // The filter ignores case and matches inside a name as well as at its start.
    EXPECT_EQ(got, (QStringList{"Anna", "Hanne"}));
    EXPECT_EQ(DelegateInfo::filtered(*people, QString()).size(), 3);
    // Only spaces and tabs are trimmed. The line break at the end is not one of them, so it stops
    // the trimming there and the space before it stays.
    EXPECT_EQ(DelegateInfo::trimmedBlanks(QStringLiteral(" \tAnna \n")), QStringLiteral("Anna \n"));
    EXPECT_EQ(DelegateInfo::trimmedBlanks(QStringLiteral("   ")), QString());
}

TEST(WorkspaceChoice, TheActiveSetIsNeverEmpty)
{
    const QJsonObject reply{{"workspaces", QJsonArray{QJsonObject{{"id", "default"}, {"name", "Personal"}, {"icon", "person"}},
                                                      QJsonObject{{"id", "work"}, {"name", "Work"}, {"color", "#FF0000"}},
                                                      QJsonObject{{"name", "No id"}}}},
                            {"active", QJsonArray{"work"}}};
    const auto list = WorkspaceInfo::fromListReply(reply);
    ASSERT_TRUE(list.has_value());
    WorkspaceSelection s;
    // Only the list is handed over, so which workspaces are active travels with its entries, as
    // read from the reply's "active" array.
    s.workspaces = *list;
    // The third entry has no id and is left out.
    ASSERT_EQ(s.workspaces.size(), 2);
    EXPECT_EQ(s.activeIds(), QStringList{"work"});
    EXPECT_EQ(s.labelText(), QStringLiteral("Work"));
    EXPECT_EQ(s.labelColor(), QStringLiteral("#FF0000"));
    // The reply gives this workspace no icon, so it gets the folder.
    EXPECT_EQ(s.workspaces.at(1).icon, QStringLiteral("folder"));

    // The last active workspace cannot be switched off; nothing is sent.
    EXPECT_FALSE(s.toggle(QStringLiteral("work")));
    EXPECT_EQ(s.activeIds(), QStringList{"work"});
    EXPECT_TRUE(s.toggle(QStringLiteral("default")));
    // The ids follow the order of the list, not the order of switching on: "work" was active first
    // but comes second.
    EXPECT_EQ(s.activeIds(), (QStringList{"default", "work"}));
    // With one active workspace the label is its name; with more it is the number of them, under a
    // shared icon.
    EXPECT_EQ(s.labelText(), QStringLiteral("2 workspaces"));
    EXPECT_EQ(s.labelIcon(), QStringLiteral("square.grid.2x2"));
    // Switching all off still leaves one active, here "default".
    EXPECT_TRUE(s.setAll(false));
    EXPECT_EQ(s.activeIds(), QStringList{"default"});
    // An id not in the list does not empty the set: "default" remains active, and the call still
    // returns true.
    EXPECT_TRUE(s.setOnly(QStringLiteral("nowhere")));
    EXPECT_EQ(s.activeIds(), QStringList{"default"});
    EXPECT_TRUE(s.setOnly(QStringLiteral("work")));
    EXPECT_EQ(s.activeIds(), QStringList{"work"});
    // Unlike setOnly, toggling an unknown id returns false.
    EXPECT_FALSE(s.toggle(QStringLiteral("missing")));
    // A reply with no workspaces counts as no reply, so a selection cannot be filled with an empty
    // list from here.
    EXPECT_FALSE(WorkspaceInfo::fromListReply(QJsonObject{{"workspaces", QJsonArray{}}}).has_value());
    WorkspaceSelection none;
    // A selection that was never filled has its own label and icon.
    EXPECT_EQ(none.labelText(), QStringLiteral("No workspace"));
    EXPECT_EQ(none.labelIcon(), QStringLiteral("square.stack"));
}

// The counts beside the list and on each group header are worked out with
// the lists: a header counts its open states (exact keywords), the status
// bar counts focus, NEXT and WAITING among all tasks.
TEST(TaskGrouping, GroupsAndTheListCarryTheirCounts)
{
    QList<TaskItem> tasks;
    for (const char *state : {"NEXT", "NEXT", "TODO", "WAITING", "SOMEDAY", "DONE", "next", "CANCELLED"}) {
        TaskItem t = task(QStringLiteral("t%1").arg(tasks.size()), QLatin1String(state));
        // The size is read before the append, so it is this task's index: even ones go to p1, odd
        // ones to the file, and the first three have the focus.
        t.projectId = tasks.size() % 2 == 0 ? QStringLiteral("p1") : QString();
        t.file = QStringLiteral("/g/Work.org");
        t.isFocus = tasks.size() < 3;
        tasks.append(t);
    }
    const QList<TaskGroup> groups = TaskListQuery::grouped(tasks, {});
    ASSERT_EQ(groups.size(), 2);
    // p1 holds NEXT, TODO, SOMEDAY, "next"; the file NEXT, WAITING, DONE, CANCELLED.
    EXPECT_EQ(groups.at(0).key, QStringLiteral("project:p1"));
    EXPECT_EQ(groups.at(0).openCounts, (std::array<int, 4>{1, 1, 0, 1}));
    EXPECT_EQ(groups.at(1).key, QStringLiteral("file:Work"));
    EXPECT_EQ(groups.at(1).openCounts, (std::array<int, 4>{1, 0, 1, 0}));
    // The 5 is passed in as the number shown and returned unchanged. The rest is counted here: 8
    // tasks in all, 3 with focus, 2 in NEXT and 1 in WAITING.
    const TaskListCounts counts = TaskListQuery::counts(tasks, 5);
    EXPECT_EQ(counts, (TaskListCounts{5, 8, 3, 2, 1}));
}

// The lists worked out for the screen (the visible tasks, their groups, the
// list's and the board's order) hold the loaded records themselves, not
// copies of them: at 100,000 tasks each copy took tens of milliseconds to
// make and as long to let go. The orders are those of the sort and groups.
TEST(TaskGrouping, TheWorkedOutListsHoldTheLoadedRecords)
{
    QList<TaskItem> tasks;
    // A project's tasks apart in the file, tasks of no project between them.
    const struct {
        const char *id, *state, *project;
    } rows[] = {{"a", "TODO", "p1"}, {"b", "NEXT", ""}, {"c", "NEXT", "p2"},
                {"d", "WAITING", "p1"}, {"e", "TODO", ""}, {"f", "NEXT", "p1"}};
    for (const auto &row : rows) {
        TaskItem t = task(QLatin1String(row.id), QLatin1String(row.state));
        t.projectId = QLatin1String(row.project);
        t.file = QStringLiteral("/g/Work.org");
        tasks.append(t);
    }
    const QList<ProjectOption> projects{{"p1", "p1", "One", "", ""}, {"p2", "p2", "Two", "", ""}};
    const auto lists = TaskListWorker::workOut(tasks, projects, TaskFilterState(), noon());
    ASSERT_TRUE(lists);
    // A record is the loaded one if its address lies inside the storage of tasks. This holds only
    // while tasks is not written to: a change could move its elements, and constData() reads them
    // without detaching the list.
    const auto loaded = [&tasks](const auto &list) {
        return std::all_of(list.begin(), list.end(), [&tasks](const TaskItem &t) {
            return &t >= tasks.constData() && &t < tasks.constData() + tasks.size();
        });
    };
    EXPECT_EQ(ids(lists->visible), (QStringList{"b", "c", "f", "a", "e", "d"}));
    EXPECT_TRUE(loaded(lists->visible));
    ASSERT_EQ(lists->groups.size(), 3);
    EXPECT_EQ(ids(lists->groups.at(0).tasks), (QStringList{"f", "a", "d"}));
    EXPECT_EQ(ids(lists->groups.at(1).tasks), (QStringList{"c"}));
    EXPECT_EQ(ids(lists->groups.at(2).tasks), (QStringList{"b", "e"}));
    for (const TaskGroup &group : lists->groups)
        EXPECT_TRUE(loaded(group.tasks)) << group.key.toStdString();
    // The second argument holds the folded groups' keys. Task c, the only one in p2, is left out,
    // and the other groups follow one another.
    const auto listed = TaskListQuery::listOrder(lists->groups, {QStringLiteral("project:p2")});
    EXPECT_EQ(ids(listed), (QStringList{"f", "a", "d", "b", "e"}));
    EXPECT_TRUE(loaded(listed));
    const auto board = TaskListQuery::boardOrder(lists->visible, {QStringLiteral("TODO"), QStringLiteral("NEXT")});
    EXPECT_EQ(ids(board), (QStringList{"a", "e", "b", "c", "f"}));
    EXPECT_TRUE(loaded(board));
}

// A list of tens of thousands of tasks is sorted into its groups by several
// threads in the background: each group holds its tasks in the given order,
// with its open counts, as when one thread groups it, whatever the sizes of
// the groups (many small ones, one holding nearly all, fewer than threads).
TEST(TaskGrouping, ALargeListGroupsAlikeOnOneThreadOrSeveral)
{
    struct Case {
        const char *name;
        int tasks;
        int projects; // tasks without a project go to one of 7 files
        int bigProjectShare; // per mille of the tasks in project 0
    };
    const Case cases[] = {{"many groups of mixed sizes", 60000, 3000, 0},
                          {"one group holding nearly all", 50000, 40, 990},
                          {"fewer groups than threads", 45000, 1, 0}};
    static const char *const states[] = {"NEXT", "TODO", "WAITING", "SOMEDAY", "DONE"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<TaskItem> tasks;
        tasks.reserve(c.tasks);
        for (int i = 0; i < c.tasks; ++i) {
            TaskItem t = task(QStringLiteral("t%1").arg(i), QLatin1String(states[(i / 3) % 5]));
            // 7919 shares no factor with 1000, so any 1000 tasks in a row get each value from 0 to
            // 999 once. A share of 990 then puts 990 of them in project 0, and a share of 0 puts
            // none there by this branch.
            const int spread = (i * 7919) % 1000;
            if (spread < c.bigProjectShare)
                t.projectId = QStringLiteral("p0");
            else if (i % 11 != 0)
                t.projectId = QStringLiteral("p%1").arg((i * 31) % c.projects);
            // Every task has a file, but it decides the group only for those without a project.
            t.file = QStringLiteral("/g/f%1.org").arg(i % 7);
            tasks.append(t);
        }
        // An order that is not the list's own, as a sort gives.
        QList<const TaskItem *> order;
        // The pointers are taken once the list is full, as appending could move the records. 7901
        // has no factor in common with any of the three sizes, so the steps reach each task
        // exactly once.
        for (int i = 0; i < c.tasks; ++i)
            order.append(&tasks.at((qsizetype(i) * 7901) % c.tasks));
        // The expected groups come from one plain pass over the order. Only the group key and the
        // list of open states are shared with the code under test.
        QHash<QString, QStringList> expectedIds;
        QHash<QString, std::array<int, 4>> expectedCounts;
        for (const TaskItem *t : std::as_const(order)) {
            const QString key = TaskListQuery::groupKey(*t);
            expectedIds[key].append(t->taskId);
            // The place in openStates() is also the place in the counts. DONE is not among them
            // and gives -1.
            const qsizetype open = TaskListQuery::openStates().indexOf(t->state);
            if (open >= 0)
                ++expectedCounts[key][size_t(open)];
            else
                expectedCounts[key]; // a group of done tasks counts none
        }
        // The last argument is the number of threads. Both results are checked against the
        // expected ids, and against each other for keys and names.
        const QList<TaskGroup> one = TaskListQuery::groupedOrder(tasks, order, {}, 1);
        const QList<TaskGroup> several = TaskListQuery::groupedOrder(tasks, order, {}, 4);
        // These must stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(one.size(), expectedIds.size());
        ASSERT_EQ(several.size(), one.size());
        qsizetype grouped = 0;
        for (qsizetype g = 0; g < several.size(); ++g) {
            const TaskGroup &group = several.at(g);
            SCOPED_TRACE(group.key.toStdString());
            // Joined into one string, a group of tens of thousands of ids is a single comparison.
            const std::string expected = expectedIds.value(group.key).join(u',').toStdString();
            EXPECT_EQ(group.key, one.at(g).key);
            EXPECT_EQ(group.name, one.at(g).name);
            EXPECT_EQ(ids(group.tasks).join(u',').toStdString(), expected);
            EXPECT_EQ(group.openCounts, expectedCounts.value(group.key));
            EXPECT_EQ(ids(one.at(g).tasks).join(u',').toStdString(), expected);
            grouped += group.tasks.size();
            // This looks at the whole test, so after a failure in an earlier case the later ones
            // stop at their first group too.
            if (::testing::Test::HasFailure())
                break; // the first group that differs says enough
        }
        // Together with the ids above, the sum shows that no task was lost or put in two groups.
        // After an early break it can fall short and fail as well.
        EXPECT_EQ(grouped, c.tasks);
    }
}

// The built-in default workspace's name from halvornd shows in the user's
// language while it is halvornd's own English word; any name the user gave
// (or another workspace called "Personal") shows as written, and the name
// kept for the workspace is not changed.
TEST(WorkspaceChoice, TheDefaultWorkspacesNameShowsInTheUsersLanguage)
{
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish);
    // The active table is shared by everything that looks up a text, so the last line of the test
    // sets an empty one again.
    LanguageManager::setActiveTable(*danish);
    struct Case
    {
        const char *id;
        const char *name;
        const char *shown;
    };
    // Both the id "default" and the exact name "Personal" are needed for the translation; each of
    // the other rows breaks one of the two.
    const Case cases[] = {
        {"default", "Personal", "Personligt"},
        {"default", "Hjemme", "Hjemme"},
        {"default", "personal", "personal"},
        {"work", "Personal", "Personal"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The workspace is also the only active one, so the label below shows its name and not a
        // number.
        const QJsonObject reply{{"workspaces", QJsonArray{QJsonObject{{"id", c.id}, {"name", c.name}}}},
                                {"active", QJsonArray{c.id}}};
        const auto list = WorkspaceInfo::fromListReply(reply);
        ASSERT_TRUE(list.has_value());
        ASSERT_EQ(list->size(), 1);
        // The stored name stays as it was sent; the translation is made only in displayName(), and
        // the label follows that.
        EXPECT_EQ(list->first().name, QString::fromUtf8(c.name));
        EXPECT_EQ(list->first().displayName(), QString::fromUtf8(c.shown));
        WorkspaceSelection selection;
        selection.workspaces = *list;
        EXPECT_EQ(selection.labelText(), QString::fromUtf8(c.shown));
    }
    LanguageManager::setActiveTable(StringTable());
}

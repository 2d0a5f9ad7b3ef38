/*
 * Checks the logic behind the projects screens with GoogleTest: JSON reply parsing, area grouping
 * and sorting, search, tab and column order, timeline figures and the parameters of an update.
 * Small builders in the unnamed namespace make projects, areas and tasks from a few fields, and
 * lists of projects are reduced to their ids before they are compared. The plain filter and sort
 * of ProjectListOrder also serve as the reference that ProjectSearchIndex has to match. Tests
 * share no fixtures, but the active language table is process-wide state, so the test that
 * switches it also puts it back.
 */
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "data/ProjectItem.h"
#include "platform/Defaults.h"
#include "projects/KanbanLayout.h"
#include "projects/ProjectEdit.h"
#include "projects/ProjectListOrder.h"
#include "projects/ProjectSearchIndex.h"
#include "projects/ProjectTab.h"
#include "projects/ProjectTask.h"
#include "projects/ProjectTimeline.h"
#include "projects/ProjectsViewModel.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The id doubles as the task id, which is why the update parameters further down carry "p1" as
// task_id. Without an area id the project belongs to the "no-area" group.
ProjectItem project(const QString &id, const QString &title, const QString &areaId = {})
{
    ProjectItem p;
    p.id = id;
    p.taskId = id;
    p.title = title;
    p.areaId = areaId;
    return p;
}

// A missing name falls back to the id, so ordering tests need to give only an id and a sort order.
AreaOption area(const QString &id, qint64 order, const QString &name = {})
{
    AreaOption a;
    a.id = id;
    a.name = name.isEmpty() ? id : name;
    a.sortOrder = order;
    return a;
}

QStringList ids(const QList<ProjectItem> &projects)
{
    QStringList out;
    for (const ProjectItem &p : projects)
        out << p.id;
    return out;
}

// The state also serves as id and title, so two tasks of the same state look alike here; tests
// using this builder compare counts, categories and dates instead of ids.
ProjectTask ptask(const QString &state, std::optional<QDateTime> deadline = std::nullopt,
                  std::optional<QDateTime> scheduled = std::nullopt, std::optional<QDateTime> completed = std::nullopt)
{
    ProjectTask t;
    t.id = t.taskId = state;
    t.title = state;
    t.state = state;
    t.deadline = deadline;
    t.scheduled = scheduled;
    t.completedAt = completed;
    return t;
}

// Malformed text gives a null document and so an empty array, not an error; a typo in a JSON
// literal shows up only as missing results.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

} // namespace

TEST(ProjectsViewModel, ReviewHealthTakesTheLastCategoryAndIgnoresNumbers)
{
    // QJsonObject iterates its keys alphabetically, not as written, so "last category" has to mean
    // a fixed order of the table's own. Here "b" is healthy and stale and ends as stale, while "c"
    // is stuck and empty and ends as empty, although "stuck" sorts after "empty".
    const QJsonObject review = QJsonDocument::fromJson(R"({
        "healthy": [{"task_id": "a"}, {"task_id": "b"}],
        "stale": [{"task_id": "b"}],
        "stuck": [{"task_id": "c"}, {"task_id": 7}],
        "empty": [{"task_id": "c"}],
        "blocked": "not a list"})").object();
    const auto table = ProjectsViewModel::healthTable(review);
    EXPECT_EQ(table.value(QStringLiteral("a")), ProjectHealth::healthy);
    EXPECT_EQ(table.value(QStringLiteral("b")), ProjectHealth::stale);
    EXPECT_EQ(table.value(QStringLiteral("c")), ProjectHealth::empty);
    // Only a, b and c have entries: the numeric id 7 and the category whose value is a string add
    // nothing.
    EXPECT_EQ(table.size(), 3);
    // A reply of the wrong JSON type yields an empty table instead of an error.
    EXPECT_TRUE(ProjectsViewModel::healthTable(QJsonArray()).isEmpty());
}

TEST(ProjectsViewModel, TaskTitlesPerProjectInReplyOrder)
{
    // Titles of one project are joined by a space. The PROJECT property is consulted only when
    // project_id is absent: p4 is found that way, while an empty project_id blocks the fallback
    // and p3 gets no entry.
    const auto titles = ProjectsViewModel::taskTitles(jsonArray(R"([
        {"project_id": "p1", "title": "One"},
        {"project_id": "p1", "title": "Two"},
        {"project_id": "p1", "title": "Three"},
        {"project_id": "p2"},
        {"project_id": "p2"},
        {"project_id": "..", "title": "Parent"},
        {"project_id": "", "title": "Empty", "properties": {"PROJECT": "p3"}},
        {"title": "By property", "properties": {"PROJECT": "p4"}},
        {"title": "Loose"}])"));
    EXPECT_EQ(titles.value(QStringLiteral("p1")), QStringLiteral("One Two Three"));
    // Two tasks without a title count as two empty strings, so joining them leaves just the
    // separator.
    EXPECT_EQ(titles.value(QStringLiteral("p2")), QStringLiteral(" "));
    EXPECT_EQ(titles.value(QStringLiteral("p4")), QStringLiteral("By property"));
    EXPECT_FALSE(titles.contains(QStringLiteral("..")));
    EXPECT_FALSE(titles.contains(QStringLiteral("p3")));
    // The entries are p1, p2 and p4; the "..", empty and missing project ids add none.
    EXPECT_EQ(titles.size(), 3);
}

TEST(ProjectListOrder, AreaSectionsByConfiguredOrderUnknownAs999AndNoAreaLast)
{
    // The order 5000 lies deliberately above the 999 given to unknown keys, so a configured area
    // can sort after unknown ones.
    const QList<AreaOption> areas{area(QStringLiteral("work"), 20), area(QStringLiteral("home"), 10),
                                  area(QStringLiteral("late"), 5000)};
    struct Case {
        QStringList keys;
        QStringList expected;
    };
    // In the third case the sort values are home 10, alpha and zeta 999 each, and late 5000; the
    // tie at 999 is settled by the key. The returned keys keep the spelling they came in with.
    const QList<Case> cases{
        {{"no-area", "work", "home"}, {"home", "work", "no-area"}},
        // The no-area group stays last even after an order above 999.
        {{"no-area", "late", "work"}, {"work", "late", "no-area"}},
        // Unknown keys share 999 and sort by the key itself.
        {{"zeta", "alpha", "late", "home"}, {"home", "alpha", "zeta", "late"}},
        // A key differing only in case finds its configured area.
        {{"Work", "home"}, {"home", "Work"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectListOrder::sortedAreaKeys(c.keys, areas), c.expected) << c.keys.join(',').toStdString();
}

TEST(ProjectListOrder, GroupsKeepListOrderAndSectionsSortByTitleStably)
{
    const QList<ProjectItem> projects{project("1", "Beta", "work"), project("2", "alpha", "work"),
                                      project("3", "Same"), project("4", "Same"), project("5", "Gamma", "work")};
    const auto groups = ProjectListOrder::grouped(projects);
    // Grouping does not sort: Beta stays before alpha because it comes first in the list.
    EXPECT_EQ(ids(groups.value(QStringLiteral("work"))), QStringList({"1", "2", "5"}));
    EXPECT_EQ(ids(groups.value(QStringLiteral("no-area"))), QStringList({"3", "4"}));
    // Case does not decide the title order. A plain code-point comparison would put "Beta" before
    // "alpha", since capitals come first there.
    EXPECT_EQ(ids(ProjectListOrder::sortedByTitle(groups.value(QStringLiteral("work")))), QStringList({"2", "1", "5"}));
    // Equal titles must keep their list order, otherwise rows could swap places between refreshes.
    EXPECT_EQ(ids(ProjectListOrder::sortedByTitle(groups.value(QStringLiteral("no-area")))), QStringList({"3", "4"}));
}

TEST(ProjectListOrder, AreaNamesAndIcons)
{
    AreaOption work = area(QStringLiteral("work"), 1, QStringLiteral("Work life"));
    work.icon = QStringLiteral("briefcase.fill");
    const QList<AreaOption> areas{work};
    // The lookup ignores case, so the key "Work" reaches the area with the id "work" and gets its
    // configured name.
    EXPECT_EQ(ProjectListOrder::areaDisplayName(QStringLiteral("Work"), areas), QStringLiteral("Work life"));
    EXPECT_EQ(ProjectListOrder::areaIcon(QStringLiteral("Work"), areas), QStringLiteral("briefcase.fill"));
    // An unconfigured key is shown as it stands, with a folder emoji as its icon.
    EXPECT_EQ(ProjectListOrder::areaDisplayName(QStringLiteral("garden"), areas), QStringLiteral("garden"));
    EXPECT_EQ(ProjectListOrder::areaIcon(QStringLiteral("garden"), areas), QStringLiteral("\U0001F4C1"));
    EXPECT_EQ(ProjectListOrder::areaDisplayName(QStringLiteral("no-area"), areas), QStringLiteral("No Area"));
}

// The group of the mirrored reminder lists is named in the interface language
// (halvornd has no configured area for it); a configured area keeps its name.
TEST(ProjectListOrder, TheRemindersGroupIsNamedInTheInterfaceLanguage)
{
    const QList<AreaOption> areas{area(QStringLiteral("work"), 1, QStringLiteral("Work life"))};
    EXPECT_EQ(ProjectListOrder::areaDisplayName(QStringLiteral("reminders"), areas), QStringLiteral("Reminders"));
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    // Stops the test before the optional is dereferenced, and before the shared table is touched.
    ASSERT_TRUE(danish);
    // The table is global and is consulted when the name is asked for, so the same call with the
    // same areas now answers in Danish.
    LanguageManager::setActiveTable(*danish);
    EXPECT_EQ(ProjectListOrder::areaDisplayName(QStringLiteral("reminders"), areas), QStringLiteral("Påmindelser"));
    EXPECT_EQ(ProjectListOrder::areaDisplayName(QStringLiteral("work"), areas), QStringLiteral("Work life"));
    // Restores the default table; otherwise later tests in the same process that expect English
    // labels would see Danish ones.
    LanguageManager::setActiveTable(StringTable());
}

TEST(ProjectListOrder, FilterByReminderListsStuckAndSearch)
{
    // The two reminder projects spell their area differently, and both are hidden by the default
    // filter, so that area is recognised whatever its case.
    ProjectItem groceries = project("g", "Groceries", "Reminders");
    ProjectItem chores = project("c", "Chores", "reminders");
    ProjectItem site = project("s", "Launch site", "work");
    site.nextCount = 2;
    site.properties.insert(QStringLiteral("OUTCOME"), QStringLiteral("Live on the web"));
    ProjectItem tax = project("t", "Tax", "home");
    ProjectItem hidden = project("h", "Garden", "home");
    const QList<ProjectItem> all{groceries, chores, site, tax, hidden};
    // Task titles come in a separate map keyed by project id, so a project can be found by the
    // words of its tasks.
    const QHash<QString, QString> titles{{QStringLiteral("t"), QStringLiteral("Gather receipts")}};

    struct Case {
        ProjectListOrder::Filter filter;
        QStringList expected;
    };
    // The filter fields are the reminder lists to show, stuck only, and the search text. Naming
    // "Groceries" brings back that list but not Chores. Stuck only drops the site, which has two
    // next tasks. "WEB" hits the OUTCOME property regardless of case, and the single space finds
    // Tax through its task title "Gather receipts".
    const QList<Case> cases{
        {{{}, false, {}}, {"s", "t", "h"}},
        {{{QStringLiteral("Groceries")}, false, {}}, {"g", "s", "t", "h"}},
        {{{}, true, {}}, {"t", "h"}},
        {{{}, false, QStringLiteral("WEB")}, {"s"}},
        {{{}, false, QStringLiteral("receipts")}, {"t"}},
        // A single space is text too: it is found in two-word names.
        {{{}, false, QStringLiteral(" ")}, {"s", "t"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(ProjectListOrder::filtered(all, c.filter, titles)), c.expected) << c.filter.searchText.toStdString();
}

// The prepared search finds what the plain filter finds, narrowing or not,
// and keeps the title order of the sections.
TEST(ProjectSearchIndex, FindsWhatTheFilterFindsAndKeepsTheTitleOrder)
{
    // The texts are chosen for difficult case folding: accented letters, a sharp s, and in the tax
    // project a letter outside the basic plane that takes two UTF-16 units.
    ProjectItem cafe = project("c", QStringLiteral("Caf\u00e9 \u00c9T\u00c9"), "work");
    cafe.description = QStringLiteral("Stra\u00dfe and Istanbul");
    ProjectItem site = project("s", "Launch site", "work");
    site.properties.insert(QStringLiteral("OUTCOME"), QStringLiteral("Live on the web"));
    site.properties.insert(QStringLiteral("TAGS"), QStringLiteral(":web:"));
    ProjectItem tax = project("t", "tax", "home");
    tax.properties.insert(QStringLiteral("WAITING_FOR"), QStringLiteral("\U00010400 answer"));
    ProjectItem reminders = project("r", "Groceries", "Reminders");
    ProjectItem alpha = project("a", "Alpha", "home");
    alpha.nextCount = 1;
    const QList<ProjectItem> all{cafe, site, tax, reminders, alpha};
    const QHash<QString, QString> titles{{QStringLiteral("t"), QStringLiteral("Gather receipts")},
                                         {QStringLiteral("a"), QStringLiteral("\u00c6bler")}};
    // The index answers with positions, so later calls must pass the same list in the same order
    // as the one it was built from.
    const ProjectSearchIndex index(all, titles);
    // No hit is promised for any of these; the plain filter decides what is expected. No project
    // text holds the control character U+0001 of the last query, so an index that glued its fields
    // together with such a character and matched across them would differ from the filter.
    for (const QString &typed : {QStringLiteral("caf\u00c9 \u00e9t"), QStringLiteral("STRASSE"), QStringLiteral("stra\u00df"),
                                 QStringLiteral("web"), QStringLiteral("\U00010428 ANS"), QStringLiteral("\u00e6B"),
                                 QStringLiteral("receipts"), QStringLiteral(" "), QStringLiteral("e\u0001s")}) {
        for (const bool onlyStuck : {false, true}) {
            ProjectListOrder::Filter filter{{}, onlyStuck, {}};
            // Starts afresh for each query and stuck setting, because hits found under another
            // filter are no basis for narrowing.
            QList<qsizetype> last;
            // Grows the query one UTF-16 unit at a time, as if it were being typed. For the letter
            // outside the basic plane the first step holds only half a surrogate pair, and the
            // index must agree with the filter there too.
            for (qsizetype length = 1; length <= typed.size(); ++length) {
                filter.searchText = typed.left(length);
                const QStringList expected = ids(ProjectListOrder::filtered(all, filter, titles));
                auto idsAt = [&](const QList<qsizetype> &indexes) {
                    QStringList out;
                    for (const qsizetype i : indexes)
                        out << all.at(i).id;
                    return out;
                };
                const QList<qsizetype> fresh = index.matching(all, filter);
                EXPECT_EQ(idsAt(fresh), expected) << filter.searchText.toStdString();
                // From the second unit on, the same query is also answered from the previous hits.
                // For the first unit there are none yet, and the empty list would not stand for
                // "all projects".
                if (length > 1) {
                    EXPECT_EQ(idsAt(index.matching(all, filter, &last)), expected) << filter.searchText.toStdString();
                }
                // Keeps the result of the full search, not of the narrowed one, so an error in one
                // narrowing step does not carry over into the next.
                last = fresh;
            }
        }
    }
    // The title order covers the whole list, including the reminder project that the searches
    // above leave out.
    QList<ProjectItem> byTitle;
    for (const qsizetype i : index.titleOrder())
        byTitle << all.at(i);
    EXPECT_EQ(ids(byTitle), ids(ProjectListOrder::sortedByTitle(all)));
}

TEST(ProjectListOrder, SheetAndDetailsPropertyLists)
{
    // QMap sorts its keys by code unit, which puts EVERGREEN before Effort: the capital V comes
    // before the small f.
    const QMap<QString, QString> props{{"FOCUS", "t"},    {"Effort", "2:00"},  {"AREA", "Work"}, {"EMPTY", ""},
                                       {"OUTCOME", "Ship"}, {"EVERGREEN", "t"}, {"TASK_ID", "x"},  {"LINKS", "l"}};
    using Pairs = QList<QPair<QString, QString>>;
    // Both lists leave out empty values and OUTCOME. The edit sheet also drops FOCUS and LINKS but
    // shows TASK_ID; the details list does the reverse.
    EXPECT_EQ(ProjectListOrder::editSheetProperties(props),
              (Pairs{{"AREA", "Work"}, {"EVERGREEN", "t"}, {"Effort", "2:00"}, {"TASK_ID", "x"}}));
    EXPECT_EQ(ProjectListOrder::detailsProperties(props),
              (Pairs{{"AREA", "Work"}, {"EVERGREEN", "t"}, {"Effort", "2:00"}, {"FOCUS", "t"}, {"LINKS", "l"}}));
}

TEST(ProjectTabs, StoredOrderAndMoves)
{
    using T = ProjectTab;
    struct OrderCase {
        const char *stored;
        QList<ProjectTab> expected;
    };
    // Tabs missing from the stored text follow in default order. Names are not trimmed: in
    // "states, details" the second name starts with a space and is not recognised, so after states
    // come kanban and then details. Empty or unknown text gives the plain default order.
    const QList<OrderCase> orders{
        {"timeline,kanban", {T::timeline, T::kanban, T::details, T::states, T::reference}},
        {"KANBAN,Details", {T::kanban, T::details, T::states, T::timeline, T::reference}},
        {"states, details", {T::states, T::kanban, T::details, T::timeline, T::reference}},
        {"", {T::kanban, T::details, T::states, T::timeline, T::reference}},
        {"nothing,,", {T::kanban, T::details, T::states, T::timeline, T::reference}},
    };
    for (const OrderCase &c : orders)
        EXPECT_EQ(ProjectTabs::ordered(QString::fromLatin1(c.stored)), c.expected) << c.stored;

    const QList<ProjectTab> def = ProjectTabs::ordered(QString::fromLatin1(ProjectTabs::defaultOrder));
    // The moved tab takes the place of its target: going forward in the list it lands before the
    // target, and going back, as kanban does below, after it.
    EXPECT_EQ(ProjectTabs::storedText(*ProjectTabs::moved(def, T::reference, T::kanban)),
              QStringLiteral("reference,kanban,details,states,timeline"));
    EXPECT_EQ(ProjectTabs::storedText(*ProjectTabs::moved(def, T::kanban, T::details)),
              QStringLiteral("details,kanban,states,timeline,reference"));
    // A move onto itself returns no value, so callers must check the result before dereferencing
    // it.
    EXPECT_FALSE(ProjectTabs::moved(def, T::states, T::states));
    // Unlike the stored order, which uses lower-case names, the raw value must match in case.
    EXPECT_FALSE(ProjectTabs::fromRaw(QStringLiteral("kanban")));
    EXPECT_EQ(ProjectTabs::fromRaw(QStringLiteral("Kanban")), T::kanban);
}

TEST(ProjectTaskFilters, CountsOfTheKanbanTab)
{
    QList<ProjectTask> tasks;
    for (const char *s : {"DONE", "DONE", "DONE", "CANCELLED", "TODO", "TODO", "WAITING", "SOMEDAY", "Next", "TODO"})
        tasks << ptask(QString::fromLatin1(s));
    using F = ProjectTaskFilter;
    // Ten tasks less three DONE and one CANCELLED leave six. The oddly spelled "Next" counts as
    // active here but not under the next filter, which compares the state exactly.
    EXPECT_EQ(ProjectTaskFilters::filtered(F::active, tasks).size(), 6);
    EXPECT_EQ(ProjectTaskFilters::filtered(F::done, tasks).size(), 3);
    EXPECT_EQ(ProjectTaskFilters::filtered(F::next, tasks).size(), 0);
    EXPECT_EQ(ProjectTaskFilters::filtered(F::all, tasks).size(), 10);
    EXPECT_FALSE(ProjectTaskFilters::fromRaw(QStringLiteral("Next")));
    EXPECT_EQ(ProjectTaskFilters::fromRaw(QStringLiteral("NEXT")), F::next);
}

TEST(KanbanLayout, VisibleColumnsOrderTogglesAndMoves)
{
    using C = KanbanColumn;
    const QString def = QString::fromLatin1(KanbanLayout::defaultValue);
    struct Case {
        const char *visible;
        const char *order;
        QList<KanbanColumn> expected;
    };
    const QList<Case> cases{
        {"todo,next,waiting,someday,done", "next,todo", {C::next, C::todo, C::waiting, C::someday, C::done}},
        {"", "todo", {}},
        {"TODO,next", "todo,next", {C::next}},
        {"todo,next,waiting,someday,done", "done, todo,next", {C::done, C::next, C::todo, C::waiting, C::someday}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KanbanLayout::orderedColumns(QString::fromLatin1(c.visible), QString::fromLatin1(c.order)), c.expected)
            << c.visible << " / " << c.order;

    // As with the tabs, a column moved towards the front lands before its target, and one moved
    // towards the end lands after it.
    EXPECT_EQ(KanbanLayout::moved(def, def, C::someday, C::todo), QStringLiteral("someday,todo,next,waiting,done"));
    EXPECT_EQ(KanbanLayout::moved(def, def, C::todo, C::waiting), QStringLiteral("next,waiting,todo,someday,done"));
    // Toggling returns the visible names sorted alphabetically, so that text must not be read as
    // the column order.
    const QString noDone = KanbanLayout::toggled(def, C::done);
    EXPECT_EQ(noDone, QStringLiteral("next,someday,todo,waiting"));
    // The new order lists only visible columns. The hidden done column loses its stored place and
    // comes last when it is shown again.
    EXPECT_EQ(KanbanLayout::moved(noDone, def, C::next, C::todo), QStringLiteral("next,todo,waiting,someday"));
    EXPECT_EQ(KanbanLayout::orderedColumns(def, QStringLiteral("next,todo,waiting,someday")).last(), C::done);
    // A hidden column cannot be moved, and no new order is returned.
    EXPECT_FALSE(KanbanLayout::moved(noDone, def, C::done, C::todo));
    // Names that match no column survive a toggle of another one.
    EXPECT_EQ(KanbanLayout::toggled(QStringLiteral("odd,todo"), C::todo), QStringLiteral("odd"));
}

TEST(ProjectTimeline, StateSegmentsAndSummary)
{
    QList<ProjectTask> tasks;
    for (int i = 0; i < 5; ++i)
        tasks << ptask(QStringLiteral("DONE"));
    for (int i = 0; i < 3; ++i)
        tasks << ptask(QStringLiteral("NEXT"));
    tasks << ptask(QStringLiteral("CANCELLED")) << ptask(QStringLiteral("done"));
    // Shares are taken of all ten tasks, 5 of 10 and 3 of 10. The cancelled task and the
    // lower-case "done" count in the total but get no segment, so the shares add up to 80, not
    // 100.
    const auto segments = ProjectTimeline::stateSegments(tasks);
    ASSERT_EQ(segments.size(), 2);
    EXPECT_DOUBLE_EQ(segments[0].share, 50.0);
    EXPECT_DOUBLE_EQ(segments[1].share, 30.0);

    QList<ProjectTask> forty;
    for (int i = 0; i < 38; ++i)
        forty << ptask(QStringLiteral("TODO"));
    forty << ptask(QStringLiteral("WAITING")) << ptask(QStringLiteral("WAITING"));
    EXPECT_FALSE(ProjectTimeline::stateSegments(forty).last().showsCount);
    forty[0].state = QStringLiteral("WAITING");
    EXPECT_TRUE(ProjectTimeline::stateSegments(forty).last().showsCount);

    const QDateTime now = QDateTime::currentDateTime();
    const QList<ProjectTask> five{ptask("DONE"), ptask("DONE"), ptask("NEXT"), ptask("WAITING", now.addDays(-1)),
                                  ptask("CANCELLED", now.addDays(-1))};
    // The late WAITING task counts both as waiting and as overdue, so the figures may overlap. The
    // cancelled one is part of the total but not overdue, although its deadline has passed.
    const auto s = ProjectTimeline::summary(five, now);
    EXPECT_EQ(s.done, 2);
    EXPECT_EQ(s.total, 5);
    EXPECT_EQ(s.next, 1);
    EXPECT_EQ(s.waiting, 1);
    EXPECT_EQ(s.overdue, 1);
}

TEST(ProjectTimeline, CategoriesRangeAndLegend)
{
    const QDateTime today = ProjectTimeline::startOfToday();
    using C = ProjectTimeline::Category;
    struct Case {
        ProjectTask task;
        C expected;
    };
    // A finished task is judged by completion against deadline: equal times are on time, and so is
    // a missing completion time. For open tasks a deadline before the start of today outranks the
    // state, even by one second. CANCELLED and the unrecognised "next" fall back to someday.
    const QList<Case> cases{
        {ptask("DONE", today.addDays(-3)), C::doneOnTime},
        {ptask("DONE", today.addDays(-3), {}, today.addDays(-1)), C::doneLate},
        {ptask("DONE", today, {}, today), C::doneOnTime},
        {ptask("NEXT", today.addSecs(-1)), C::overdue},
        {ptask("NEXT", today.addSecs(3600)), C::next},
        {ptask("WAITING", today.addDays(-2)), C::overdue},
        {ptask("CANCELLED"), C::someday},
        {ptask("next"), C::someday},
        {ptask("TODO"), C::todo},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectTimeline::category(c.task, today), c.expected) << c.task.state.toStdString();

    // The range runs at least 14 days past today, even when the only date is today.
    const auto plain = ProjectTimeline::dateRange({ptask("NEXT", {}, today)}, today);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->start, today);
    EXPECT_EQ(plain->end, today.addDays(14));
    EXPECT_DOUBLE_EQ(ProjectTimeline::position(today, *plain, 280), 0.0);

    // A later deadline stretches the end, here to day 30, which then maps to the full width of
    // 300.
    const auto far = ProjectTimeline::dateRange({ptask("TODO", today.addDays(30))}, today);
    EXPECT_EQ(far->end, today.addDays(30));
    EXPECT_DOUBLE_EQ(ProjectTimeline::position(today.addDays(30), *far, 300), 300.0);
    // An earlier date pulls the start back in the same way.
    const auto past = ProjectTimeline::dateRange({ptask("TODO", {}, today.addDays(-10))}, today);
    EXPECT_EQ(past->start, today.addDays(-10));
    // Without a scheduled date or deadline there is no range, so the result must be checked before
    // use.
    EXPECT_FALSE(ProjectTimeline::dateRange({ptask("TODO")}, today));

    const QList<ProjectTask> mixed{ptask("SOMEDAY", today.addDays(2)), ptask("NEXT", today.addDays(-1)),
                                   ptask("WAITING", today.addDays(1)), ptask("DONE", today.addDays(1))};
    QStringList legend;
    // The legend follows a category order of its own, not the task order, and leaves out
    // categories without tasks. The NEXT task is a day late and is therefore counted under
    // Overdue.
    for (const auto &item : ProjectTimeline::legend(mixed, today))
        legend << ProjectTimeline::label(item.category) + QString::number(item.count);
    EXPECT_EQ(legend, QStringList({"Done (on time)1", "WAITING1", "Overdue1", "SOMEDAY1"}));
    EXPECT_TRUE(ProjectTimeline::tooltip(mixed[0], C::someday).contains(QStringLiteral("\nDue: ")));
}

TEST(ProjectTask, CompletionTimeFromClosedAndDrawerProperties)
{
    const QJsonObject row = QJsonDocument::fromJson(R"({"task_id": "t1", "title": "Ship", "state": "DONE",
        "project_id": "p1", "closed": "2025-03-02T10:00:00+00:00", "deadline": "2025-03-01T00:00:00Z",
        "properties": {"WAITING_FOR": "Anna", "Effort": 3}})").object();
    const ProjectTask task = ProjectTask::fromRow(row);
    ASSERT_TRUE(task.completedAt);
    EXPECT_EQ(task.completedAt->toUTC(), QDateTime(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(task.properties.value(QStringLiteral("WAITING_FOR")), QStringLiteral("Anna"));
    // The task was closed on 2 March against a deadline of 1 March, so it is late whatever the
    // current date; passing the real today does not make the result depend on the clock.
    EXPECT_EQ(ProjectTimeline::category(task, ProjectTimeline::startOfToday()), ProjectTimeline::Category::doneLate);
    EXPECT_EQ(task.kanbanTask().projectId, QStringLiteral("p1"));
    EXPECT_EQ(task.kanbanTask().waitingFor, QStringLiteral("Anna"));
}

// A project's task answers a shared row with its own fields, even when its
// row named a project, a project name and an area name, and a repeater.
TEST(ProjectTask, RowDataAnswersWithItsOwnFieldsOnly)
{
    const ProjectTask task = ProjectTask::fromRow(QJsonDocument::fromJson(R"({"task_id": "t1", "title": "Ship",
        "state": "NEXT", "deadline": "2025-03-01T09:00:00Z", "file": "/gtd/p.org", "line": 12,
        "area_id": "work", "project_id": "p1", "project": "Launch", "area": "Work", "recurring": true,
        "properties": {"FOCUS": "t"}})").object());
    const GTDTaskRowDataProtocol row = task.rowData();
    EXPECT_EQ(row.id, QStringLiteral("t1"));
    EXPECT_EQ(row.title, QStringLiteral("Ship"));
    EXPECT_EQ(row.state, QStringLiteral("NEXT"));
    EXPECT_TRUE(row.isFocus);
    EXPECT_EQ(row.deadline, QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(row.file, QStringLiteral("/gtd/p.org"));
    EXPECT_EQ(row.line, 12);
    EXPECT_EQ(row.areaId, QStringLiteral("work"));
    // A null QString equals an empty one, so this accepts either.
    EXPECT_EQ(row.projectId, QString());
    EXPECT_FALSE(row.projectName);
    EXPECT_FALSE(row.areaName);
    EXPECT_FALSE(row.isRecurring);
}

TEST(ProjectEdit, UpdateSendsOnlyWhatChangedAndTheNotesOnlyWhenEdited)
{
    ProjectItem before = project("p1", "Launch site");
    before.description = QStringLiteral("Live");
    before.properties.insert(QStringLiteral("OUTCOME"), QStringLiteral("Live"));
    before.deadline = QDateTime(QDate(2025, 3, 1), QTime(9, 0));

    // The second field says whether the notes were edited. With nothing changed, only the task id
    // remains, as it identifies the project.
    ProjectEdit unchanged{before, false};
    EXPECT_EQ(unchanged.updateParams(before), (QJsonObject{{"task_id", "p1"}}));

    ProjectEdit edit{before, false};
    edit.project.title = QStringLiteral("Launch the site");
    edit.project.isFocus = true;
    edit.project.deadline.reset();
    edit.project.scheduled = QDateTime(QDate(2025, 2, 20), QTime(12, 0));
    edit.project.properties.remove(QStringLiteral("OUTCOME"));
    edit.project.properties.insert(QStringLiteral("HORIZON"), QStringLiteral("4"));
    // A cleared deadline is sent as an empty string, and a removed property as null, so that both
    // differ from a field left out because it did not change. The schedule at local noon is sent
    // as a bare date.
    EXPECT_EQ(edit.updateParams(before),
              (QJsonObject{{"task_id", "p1"},
                           {"title", "Launch the site"},
                           {"focus", "t"},
                           {"deadline", ""},
                           {"scheduled", "2025-02-20"},
                           {"props", QJsonObject{{"OUTCOME", QJsonValue::Null}, {"HORIZON", "4"}}}}));

    ProjectEdit notes{before, true};
    notes.project.description = QStringLiteral("New notes");
    notes.project.deadline = QDateTime(QDate(2025, 3, 8), QTime(12, 0), Qt::UTC);
    // With the flag set, the new description is included. The deadline given in UTC keeps its time
    // and the Z suffix, unlike the bare date above.
    EXPECT_EQ(notes.updateParams(before), (QJsonObject{{"task_id", "p1"},
                                                       {"description", "New notes"},
                                                       {"deadline", "2025-03-08T12:00:00Z"}}));
}

/*
 * Checks how server replies become the figures of the lists page and the entries of the archive
 * page. Replies are written as JSON text and passed to the readers, which give no result when a
 * reply is absent or has the wrong shape, so a failure can be told from a count of zero. The
 * archive tests read single entries and then filter a hand-made list by kind and search text.
 * Wrongly typed fields are mixed in to show what each one falls back to.
 */
#include "review/ArchiveFilter.h"
#include "review/ArchivedItem.h"
#include "review/GTDListType.h"
#include "review/ListsViewModel.h"

#include "../data/TimeZoneScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace ListsAndArchiveTest {

// Text that is not an array, even text that cannot be parsed, becomes an object. An absent reply
// therefore has to be passed as std::nullopt.
std::optional<QJsonValue> json(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

TEST(ListsCounts, EachReplyGivesItsCounts)
{
    const auto metrics = ListsViewModel::fromMetrics(json(R"({"next":4,"waiting":"2","someday":1,"overdue":3,"total":9,"done":2.5})"));
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->lists.value(GTDListType::nextActions), 4);
    EXPECT_EQ(metrics->lists.value(GTDListType::waitingFor), 0); // not an integer
    EXPECT_EQ(metrics->lists.value(GTDListType::overdue), 3);
    EXPECT_FALSE(metrics->totalTasks); // the page's Total is the tasks' figure
    // 2.5 is not an integer either, so it is not rounded to 2 or 3.
    EXPECT_EQ(metrics->doneTasks, 0);

    // The second argument holds the titles of the enabled mirrored lists. Both mirror rows are
    // open projects with no next task, so each one let through would raise both counts by one.
    const auto projects = ListsViewModel::fromProjects(json(R"([
        {"state":"PROJECT","tasks":{"next":0}}, {"state":"PROJECT"}, {"state":"PROJECT","tasks":{"next":2}},
        {"state":"DONE"}, {"state":"CANCELLED","tasks":{"next":0}}, {"state":"done","tasks":{"next":1}},
        {"title":"Groceries","state":"PROJECT","area_id":"reminders","reminder":true,"tasks":{"next":0}},
        {"title":"Old errands","state":"PROJECT","area_id":"Reminders","reminder":true,"tasks":{"next":0}}])"),
                                                       {QStringLiteral("Groceries")});
    ASSERT_TRUE(projects);
    EXPECT_EQ(projects->lists.value(GTDListType::projects), 5);
    // The enabled mirrored list too; not the mirror left for a list no
    // longer enabled, which the project lists do not show.
    EXPECT_EQ(projects->lists.value(GTDListType::stuckProjects), 3);

    // Three entries are due; the text in place of the scheduled array adds nothing and does not
    // spoil the reply.
    const auto agenda = ListsViewModel::fromAgenda(json(R"({"due_today":[{},{},{}],"scheduled_today":"x"})"));
    ASSERT_TRUE(agenda);
    EXPECT_EQ(agenda->lists.value(GTDListType::agenda), 3);
    // A row without a state and a DONE row both count as tasks.
    const auto tasks = ListsViewModel::fromTasks(json(R"([{},{"state":"DONE"},{"state":"PROJECT"}])"));
    ASSERT_TRUE(tasks);
    EXPECT_EQ(tasks->lists.value(GTDListType::allTasks), 2); // a project's heading is no task
    EXPECT_EQ(tasks->totalTasks, 2);

    EXPECT_FALSE(ListsViewModel::fromMetrics(std::nullopt));
    EXPECT_FALSE(ListsViewModel::fromProjects(json(R"({"a":1})"), {}));
    EXPECT_FALSE(ListsViewModel::fromAgenda(json("[]")));
    // An array of numbers is refused because its elements are not objects.
    EXPECT_FALSE(ListsViewModel::fromTasks(json(R"([1,2])")));
}

TEST(ListsTypes, TargetKeysTitlesAndGroups)
{
    EXPECT_EQ(GTDLists::all().size(), 8);
    EXPECT_EQ(GTDLists::fromTargetKey("overdue"), GTDListType::overdue);
    // Keys are matched by exact case.
    EXPECT_FALSE(GTDLists::fromTargetKey("Overdue"));
    EXPECT_EQ(GTDLists::fromRawValue("Someday/Maybe"), GTDListType::somedayMaybe);
    EXPECT_FALSE(GTDLists::fromRawValue("somedayMaybe"));
    // Going to the key and back must give the same type, so two types cannot share a key.
    for (GTDListType t : GTDLists::all()) {
        EXPECT_EQ(GTDLists::fromTargetKey(GTDLists::targetKey(t)), t);
        EXPECT_EQ(GTDLists::title(t), GTDLists::rawValue(t)); // English
        EXPECT_FALSE(GTDLists::subtitle(t).isEmpty());
    }
    int shown = 0;
    for (const auto &group : GTDLists::sidebarGroups())
        shown += group.size();
    // A type added to the enumeration needs a place in a sidebar group too, and both eights in
    // this test then change.
    EXPECT_EQ(shown, 8);
}

TEST(ArchiveItems, ReadFromTheReply)
{
    // The title is a number and the state null; both read as empty text. In the properties, by
    // contrast, the number 3 is kept as "3".
    const QJsonObject row = QJsonDocument::fromJson(R"({"task_id":"a1","title":7,"state":null,"area":"Work",
        "source_file":"/g/w.org","archive_file":"/g/Archive.org","archived_at":"2026-03-04T23:00:00Z",
        "archived_by":"tarsel","properties":{"EFFORT":"1:00","COUNT":3,"FLAG":true}})").object();
    const ArchivedItem item = ArchivedItem::fromJson(row);
    EXPECT_EQ(item.id, "a1");
    EXPECT_EQ(item.taskId, "a1");
    EXPECT_TRUE(item.title.isEmpty());
    EXPECT_TRUE(item.state.isEmpty());
    EXPECT_EQ(item.properties.value("COUNT"), "3");
    EXPECT_EQ(item.properties.value("EFFORT"), "1:00");
    EXPECT_EQ(item, ArchivedItem::fromJson(row)); // the same entry twice is equal
    const ArchivedItem anonymous = ArchivedItem::fromJson(QJsonObject{{"title", "x"}});
    EXPECT_TRUE(anonymous.taskId.isEmpty());
    // Without a task id an entry gets a new id at each reading, so two unnamed entries are not
    // taken for one.
    EXPECT_NE(anonymous.id, ArchivedItem::fromJson(QJsonObject{{"title", "x"}}).id);
    EXPECT_TRUE(ArchivedItem::fromJson(QJsonObject{{"properties", 5}}).properties.isEmpty());
}

TEST(ArchiveItems, KindAndSearchFilters)
{
    QList<ArchivedItem> items;
    for (const auto &[title, state, area] :
         std::initializer_list<std::tuple<const char *, const char *, const char *>>{
             {"Paint fence", "DONE", "Home"}, {"Website", "PROJECT", "Work"}, {"Buy milk", "TODO", ""},
             {"Old plan", "", "Side project"}, {"Ärger klären", "CANCELLED", "Work"}}) {
        ArchivedItem item;
        item.id = item.taskId = title;
        item.title = title;
        item.state = state;
        item.area = area;
        items << item;
    }
    // Keeps the order of the items, so the expectations can compare whole lists.
    auto titles = [&](ArchiveFilter f, const QString &search) {
        QStringList out;
        for (const ArchivedItem &i : ArchiveFilters::filteredItems(items, f, search))
            out << i.title;
        return out;
    };
    EXPECT_EQ(titles(ArchiveFilter::all, ""), (QStringList{"Paint fence", "Website", "Buy milk", "Old plan", "Ärger klären"}));
    EXPECT_EQ(titles(ArchiveFilter::projects, ""), QStringList{"Website"});
    // Kind and search apply together: Website is also in the Work area but is a project.
    EXPECT_EQ(titles(ArchiveFilter::tasks, "work"), QStringList{"Ärger klären"});
    // The state is not searched, or Website would match as well.
    EXPECT_EQ(titles(ArchiveFilter::all, "PROJECT"), QStringList{"Old plan"}); // the area matches
    // Ignoring case works beyond ASCII letters.
    EXPECT_EQ(titles(ArchiveFilter::all, "ärger"), QStringList{"Ärger klären"});
    // The blank is not trimmed away but searched for; Website has none in its title or area.
    EXPECT_EQ(titles(ArchiveFilter::all, " "), (QStringList{"Paint fence", "Buy milk", "Old plan", "Ärger klären"}));
    EXPECT_TRUE(titles(ArchiveFilter::all, "zebra").isEmpty());
}

TEST(ArchiveItems, TheDateLabelIsTheLocalDayOfTheInstant)
{
    // One hour ahead of UTC, 23:00Z on the 4th becomes the 5th.
    TimeZoneScope zone("Europe/Copenhagen");
    EXPECT_EQ(ArchiveFilters::formatDate("2026-03-04T23:00:00Z"), "2026-03-05");
    // Stamps without a zone keep their written day, with or without brackets.
    EXPECT_EQ(ArchiveFilters::formatDate("2026-03-04 Wed 10:15"), "2026-03-04");
    EXPECT_EQ(ArchiveFilters::formatDate("[2026-03-04 Wed 10:15]"), "2026-03-04");
    // Text that is no date is returned unchanged.
    EXPECT_EQ(ArchiveFilters::formatDate("last week"), "last week");
    EXPECT_EQ(ArchiveFilters::formatDate(""), "");
}

} // namespace ListsAndArchiveTest

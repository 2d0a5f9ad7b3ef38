#include "support/QtPrinters.h"
#include "TimeZoneScope.h"
#include "data/CachedHalvornClient.h"
#include "data/CompactRows.h"
#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/GTDReads.h"
#include "data/HalvornClient.h"
#include "data/ProjectOption.h"
#include "data/ProjectListReader.h"
#include "data/ReplyDates.h"
#include "data/SharedTaskItems.h"
#include "data/TaskListReader.h"
#include "support/DaemonUnderTest.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"
#include "support/ThreadSyscall.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Members that go wrong in a hand-written reader: escapes and characters
// beyond ASCII in titles and descriptions, tags, dates with and without a
// time, focus, a project in another file, an area, a plain inbox heading.
const char readerInbox[] = "* Buy milk\n"
                           "* TODO Call \"Bo\" \\ back \xc3\xa6\xc3\xb8 \xf0\x9f\x93\x9e :phone:call:\n"
                           "  SCHEDULED: <2026-03-05 Thu 14:30>\n"
                           "  :PROPERTIES:\n"
                           "  :DESCRIPTION: Line one\\nline \"two\"\n"
                           "  :CREATED: [2026-02-01 Sun 08:15]\n"
                           "  :FOCUS: yes\n"
                           "  :LINKS: https://example.org/a?b=c\n"
                           "  :END:\n";

const char readerProject[] = "* PROJECT Launch site [1/2]\n"
                             "  :PROPERTIES:\n"
                             "  :ID: proj-1\n"
                             "  :END:\n"
                             "** NEXT Write copy :web:\n"
                             "   DEADLINE: <2026-03-05 Thu>\n"
                             "   :PROPERTIES:\n"
                             "   :ID: task-1\n"
                             "   :END:\n"
                             "** DONE Pick host\n"
                             "   CLOSED: [2026-02-02 Mon 10:00]\n";

const char readerLinked[] = "* WAITING Reply from printer\n"
                            "  :PROPERTIES:\n"
                            "  :PROJECT: proj-1\n"
                            "  :END:\n"
                            "* TODO Left behind\n"
                            "  :PROPERTIES:\n"
                            "  :PROJECT: gone-1\n"
                            "  :END:\n";

void expectSameRecord(const TaskItem &read, const TaskItem &expected)
{
    SCOPED_TRACE(expected.title.toStdString());
    EXPECT_EQ(read.id, expected.id);
    EXPECT_EQ(read.taskId, expected.taskId);
    EXPECT_EQ(read.title, expected.title);
    EXPECT_EQ(read.description, expected.description);
    EXPECT_EQ(read.links, expected.links);
    EXPECT_EQ(read.state, expected.state);
    EXPECT_EQ(read.file, expected.file);
    EXPECT_EQ(read.line, expected.line);
    EXPECT_EQ(read.project, expected.project);
    EXPECT_EQ(read.projectId, expected.projectId);
    EXPECT_EQ(read.area, expected.area);
    EXPECT_EQ(read.areaId, expected.areaId);
    EXPECT_EQ(read.scheduled, expected.scheduled);
    EXPECT_EQ(read.deadline, expected.deadline);
    EXPECT_EQ(read.createdAt, expected.createdAt);
    EXPECT_EQ(read.updatedAt, expected.updatedAt);
    EXPECT_EQ(read.closedAt, expected.closedAt);
    EXPECT_EQ(read.isFocus, expected.isFocus);
    EXPECT_EQ(read.tags, expected.tags);
}

QList<TaskItem> fromObjects(const QJsonArray &rows)
{
    QList<TaskItem> items;
    for (const QJsonValue &row : rows)
        items.append(TaskItem::fromJson(row.toObject()));
    return items;
}

class TaskListReaderTest : public ::testing::Test
{
protected:
    TimeZoneScope zone{"Europe/Copenhagen"}; // the daemon inherits it
    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;

    void SetUp() override
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), readerInbox));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/launch.org"), readerProject));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/linked.org"), readerLinked));
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        GTDCache::shared().clear();
        SharedTaskItems::clear();
    }
    void TearDown() override
    {
        GTDCache::shared().clear();
        SharedTaskItems::clear();
    }
};

// The records read from halvornd's compact task list are those built from
// its whole task objects, member by member; the texts that repeat over the
// rows are one shared string.
TEST_F(TaskListReaderTest, CompactRowsGiveTheRecordsOfTheWholeObjects)
{
    const auto whole = CachedHalvornClient::tasks(true);
    ASSERT_TRUE(whole);
    const QList<TaskItem> expected = fromObjects(*whole);
    ASSERT_EQ(expected.size(), 7);

    const auto reply = HalvornClient::exchange(TaskListReader::request());
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains("\"rows\":[[")) << "the compact form was answered";
    EXPECT_LT(reply->size() * 2, QJsonDocument(*whole).toJson(QJsonDocument::Compact).size());
    const auto read = TaskListReader::read(*reply);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        expectSameRecord(read->at(i), expected.at(i));

    const TaskItem &copy = read->at(3);
    const TaskItem &pick = read->at(4);
    ASSERT_EQ(copy.title, QStringLiteral("Write copy"));
    ASSERT_EQ(pick.title, QStringLiteral("Pick host"));
    EXPECT_TRUE(copy.file.isSharedWith(pick.file));
    EXPECT_TRUE(copy.projectId.isSharedWith(read->at(5).projectId)) << "the same project from another file";
    EXPECT_TRUE(copy.id.isSharedWith(copy.taskId));
    EXPECT_TRUE(read->at(1).isFocus);
    EXPECT_EQ(read->at(1).tags, (QStringList{"phone", "call"}));
    EXPECT_EQ(read->at(6).projectId, QStringLiteral("gone-1")) << "a link to no project, as the property has it";
}

// The projects the Tasks page takes from the task list are the rows of
// halvornd's project list, member by member, cookies removed.
TEST_F(TaskListReaderTest, ProjectsOfTheTaskListAreThoseOfTheProjectList)
{
    const auto tasks = SharedTaskItems::load();
    ASSERT_TRUE(tasks);
    const QList<ProjectOption> fromTasks = ProjectOption::ofTasks(*tasks);
    const QList<ProjectOption> listed = GTDReads::listProjects(true);
    ASSERT_EQ(fromTasks.size(), 1);
    EXPECT_EQ(fromTasks.first().title, QStringLiteral("Launch site"));
    EXPECT_EQ(fromTasks, listed);
}

// The kept task list follows every change, a write through halvornd and an
// edit, removal or addition of an org file or a heading moved between files
// made beside it, each seen by the first load after halvornd has it:
// halvornd sends only the rows of the files that changed, and the list
// always equals a whole fresh read.
TEST_F(TaskListReaderTest, TheKeptListFollowsEveryChangeReadingOnlyTheChangedFiles)
{
    const auto fresh = [] {
        const auto reply = HalvornClient::exchange(TaskListReader::request());
        return reply ? TaskListReader::read(*reply).value_or(QList<TaskItem>()) : QList<TaskItem>();
    };
    const auto rowsOf = [](const QList<TaskItem> &items, const QString &fileEnd) {
        return std::count_if(items.begin(), items.end(), [&](const TaskItem &t) { return t.file.endsWith(fileEnd); });
    };
    // halvornd sees a file changed beside it at its next sweep.
    const auto halvorndHolds = [&](qsizetype count, const QString &title) {
        return QTest::qWaitFor(
            [&] {
                const QList<TaskItem> now = fresh();
                return now.size() == count
                    && std::any_of(now.begin(), now.end(), [&](const TaskItem &t) { return t.title == title; });
            },
            15000);
    };
    const auto expectCurrent = [&](const char *step, qsizetype rowsRead) {
        SCOPED_TRACE(step);
        const auto kept = SharedTaskItems::load();
        ASSERT_TRUE(kept);
        EXPECT_EQ(SharedTaskItems::stats().lastRowsRead, rowsRead);
        const QList<TaskItem> expected = fresh();
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_EQ(kept->size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            expectSameRecord(kept->at(i), expected.at(i));
    };

    expectCurrent("first load", 7);
    const auto first = SharedTaskItems::load();
    ASSERT_TRUE(first);
    EXPECT_TRUE(SharedTaskItems::stats().lastUnchanged);
    EXPECT_EQ(SharedTaskItems::stats().lastRowsRead, 0) << "no change, no rows";

    GTDOps::TaskUpdate update;
    update.title = QStringLiteral("Write the copy");
    ASSERT_TRUE(GTDOps::shared().updateTask(QStringLiteral("task-1"), update));
    expectCurrent("a write through halvornd", rowsOf(*first, QStringLiteral("/launch.org")));
    EXPECT_EQ(rowsOf(SharedTaskItems::load().value(), QStringLiteral("/launch.org")), 3);

    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/linked.org"),
                               QByteArray(readerLinked).replace("Reply from printer", "Reply from the print shop")));
    ASSERT_TRUE(halvorndHolds(7, QStringLiteral("Reply from the print shop")));
    expectCurrent("an edit beside the program", 2);
    const auto edited = SharedTaskItems::load();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->at(5).title, QStringLiteral("Reply from the print shop"));

    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("Documents/GTD/Projects/linked.org"))));
    ASSERT_TRUE(halvorndHolds(5, QStringLiteral("Pick host")));
    expectCurrent("a file removed", 0);

    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/added.org"), "* NEXT Added one\n* TODO Added two\n"));
    ASSERT_TRUE(halvorndHolds(7, QStringLiteral("Added two")));
    expectCurrent("a file added", 2);

    // A heading moved from one file to another: both files' rows are sent.
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/added.org"), "* NEXT Added one\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), QByteArray(readerInbox) + "* TODO Added two\n"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<TaskItem> now = fresh();
            return now.size() == 7 && rowsOf(now, QStringLiteral("/Inbox.org")) == 3
                && rowsOf(now, QStringLiteral("/added.org")) == 1;
        },
        15000));
    expectCurrent("a heading moved between files", 4);
}

// The project summaries asked for in the compact form hold, for every
// project, the members of its whole object that the home page and the
// project choices read.
TEST_F(TaskListReaderTest, ProjectSummariesHoldTheMembersOfTheWholeProjects)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Projects/garden.org"),
                               "* PROJECT Garden\n  :PROPERTIES:\n  :EVERGREEN: yes\n  :END:\n"));
    daemon.reset();
    daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    const auto whole = CachedHalvornClient::projects(true);
    const auto summaries = CachedHalvornClient::projectSummaries(true);
    ASSERT_TRUE(whole && summaries);
    ASSERT_EQ(whole->size(), 2);
    ASSERT_EQ(summaries->size(), whole->size());
    for (qsizetype i = 0; i < whole->size(); ++i) {
        const QJsonObject w = whole->at(i).toObject();
        const QJsonObject s = summaries->at(i).toObject();
        SCOPED_TRACE(w.value("title").toString().toStdString());
        for (const char *key : {"task_id", "id", "title", "state", "area", "area_id", "file", "line", "project"})
            EXPECT_EQ(s.value(key), w.value(key)) << key;
        EXPECT_EQ(s.value("properties").toObject().value("EVERGREEN"), w.value("properties").toObject().value("EVERGREEN"));
        EXPECT_FALSE(s.contains("next_actions"));
    }
    EXPECT_EQ(summaries->at(1).toObject().value("properties").toObject().value("EVERGREEN"), QJsonValue("t"));
}

// The compact rows become objects with the asked members; a list of whole
// objects stays as it is; other shapes give nothing.
TEST(TaskListReaderReplies, CompactRowsBecomeObjectsWithTheAskedMembers)
{
    const auto objects = CompactRows::objects(QJsonDocument::fromJson(
        R"({"fields":["id","properties.EVERGREEN","title","properties.FOCUS"],"rows":[["p1","t","One",null],["p2",null,"Two",null]]})").object());
    ASSERT_TRUE(objects);
    EXPECT_EQ(*objects, QJsonDocument::fromJson(
        R"([{"id":"p1","title":"One","properties":{"EVERGREEN":"t"}},{"id":"p2","title":"Two","properties":{}}])").array());
    const QJsonArray whole = QJsonDocument::fromJson(R"([{"id":"p1","next_actions":[]}])").array();
    EXPECT_EQ(CompactRows::objects(whole), whole);
    EXPECT_FALSE(CompactRows::objects(QJsonValue("rows")));
    EXPECT_FALSE(CompactRows::objects(QJsonDocument::fromJson(R"({"fields":["id"]})").object()));
    EXPECT_FALSE(CompactRows::objects(QJsonDocument::fromJson(R"({"fields":["id"],"rows":[["a"],{"id":"b"}]})").object()));
}

// A halvornd that answers the whole task objects (it ignores the field
// list) gives the same records; failures and other shapes give nothing.
TEST(TaskListReaderReplies, WholeObjectsAreReadAndOtherRepliesGiveNothing)
{
    const QByteArray whole = R"({"success":true,"data":[{"task_id":"a","title":"One","state":"NEXT",)"
                             R"("file":"/g/Inbox.org","line":3,"tags":["x"],"properties":{"FOCUS":"t"},)"
                             R"("scheduled":"2026-03-05T13:30:00Z"}],"error":null})";
    const auto read = TaskListReader::read(whole);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1);
    expectSameRecord(read->first(),
                     TaskItem::fromJson(QJsonDocument::fromJson(whole).object().value("data").toArray().at(0).toObject()));

    struct Case {
        const char *name;
        QByteArray reply;
    };
    const Case nothing[] = {
        {"failure", R"({"success":false,"error":"not_ready"})"},
        {"no data", R"({"success":true})"},
        {"data is text", R"({"success":true,"data":"tasks"})"},
        {"compact without rows", R"({"success":true,"data":{"fields":["title"]}})"},
        {"a row that is no list", R"({"success":true,"data":{"fields":["title"],"rows":[["a"],"b"]}})"},
        {"an object row that is no object", R"({"success":true,"data":[{"task_id":"a"},3]})"},
        {"cut off", R"({"success":true,"data":{"fields":["title"],"rows":[["a"],)"},
        {"not JSON", "Tasks: 3"},
        {"empty", ""},
    };
    for (const Case &c : nothing) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(TaskListReader::read(c.reply).has_value());
    }

    // Fields it does not know are passed over; a row without an id gets a new one.
    const auto extra = TaskListReader::read(
        R"({"success":true,"data":{"fields":["colour","title","task_id"],"rows":[["red","Two",null]]}})");
    ASSERT_TRUE(extra);
    ASSERT_EQ(extra->size(), 1);
    EXPECT_EQ(extra->first().title, QStringLiteral("Two"));
    EXPECT_TRUE(extra->first().taskId.isEmpty());
    EXPECT_FALSE(extra->first().id.isEmpty());
    EXPECT_EQ(extra->first().state, QStringLiteral("TODO"));
}

// A long list is read in parts side by side: every record is the one its
// row gives when read as a whole object, in the reply's order, whichever
// part read it; a broken row in the last part spoils the whole reply.
TEST(TaskListReaderReplies, ALongListReadInPartsGivesEveryRowsRecordInOrder)
{
    static const char *const states[] = {"NEXT", "TODO", "WAITING", "DONE", "PROJECT"};
    const int count = 90000;
    QByteArray rows;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        rows += (i ? ",[" : "[");
        rows += (i % 97 == 0 ? QByteArray("null") : "\"t-" + n + "\"");
        rows += ",\"Task \\\"" + n + "\\\" \xc3\xa6\",\"" + states[i % 5] + "\",\"/g/Areas/f" + QByteArray::number(i % 7)
            + ".org\"," + QByteArray::number(i % 400 + 1) + ",";
        rows += (i % 3 == 0 ? QByteArray("null") : "\"2026-0" + QByteArray::number(i % 9 + 1) + "-1" + QByteArray::number(i % 10)
                                                        + "T0" + QByteArray::number(i % 10) + ":30:00Z\"");
        rows += ",\"" + (i % 4 == 0 ? QByteArray() : "p-" + QByteArray::number(i % 300)) + "\",";
        rows += (i % 4 == 0 ? "\"p-" + QByteArray::number(i % 11) + "\"" : QByteArray("null"));
        rows += (i % 5 == 0 ? ",[\"a\",\"b" + QByteArray::number(i % 3) + "\"]" : ",[]");
        rows += (i % 6 == 0 ? ",\"t\"]" : ",null]");
    }
    const QByteArray data = R"({"fields":["task_id","title","state","file","line","deadline","project_id",)"
                            R"("properties.PROJECT","tags","properties.FOCUS"],"rows":[)" + rows + "]}";
    const auto objects = CompactRows::objects(QJsonDocument::fromJson(data).object());
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->size(), count);

    const auto read = TaskListReader::read(R"({"success":true,"data":)" + data + "}");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), count);
    QSet<QString> newIds;
    for (qsizetype i = 0; i < count; ++i) {
        TaskItem expected = TaskItem::fromJson(objects->at(i).toObject());
        if (i % 97 == 0) {
            // No id in the row: a new one, different for each such row.
            EXPECT_FALSE(read->at(i).id.isEmpty());
            newIds.insert(read->at(i).id);
            expected.id = read->at(i).id;
        }
        expectSameRecord(read->at(i), expected);
        if (::testing::Test::HasFailure())
            FAIL() << "row " << i;
    }
    EXPECT_EQ(newIds.size(), (count + 96) / 97);

    QByteArray broken = data;
    broken.insert(broken.lastIndexOf("],[") + 1, ",3");
    EXPECT_FALSE(TaskListReader::read(R"({"success":true,"data":)" + broken + "}").has_value());
}

// The byte reader of internet date-times keeps the rule of the text reader.
TEST(TaskListReaderReplies, DateBytesFollowTheTextRule)
{
    const char *cases[] = {
        "2026-03-05T13:30:00Z", "2026-03-05T13:30:00+01:00", "2026-03-05T13:30:00-05:30",
        "2026-12-31T23:59:59+14:00", "2024-02-29T00:00:00Z",
        "2025-02-29T00:00:00Z",     // no such day
        "2026-03-05T24:00:00Z",     // no such hour
        "2026-03-05T13:30:00+24:00", "2026-03-05T13:30:00+01:60", "2026-03-05",
        "2026-03-05T13:30:00",      // no zone
        "2026-03-05T13:30:00.5Z",   // a fraction
        "2026-03-05 13:30:00Z", "2026-3-05T13:30:00Z", "2026-03-05T13:30:00z", "2026-03-05T13:30:00+0100",
        "20a6-03-05T13:30:00Z", "", "2026-03-05T13:30:00Z ",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReplyDates::parseInternetDateTime(QByteArrayView(text)),
                  ReplyDates::parseInternetDateTime(QString::fromLatin1(text)));
    }
}

// Pages that load the task records at the same moment share one request, in
// the compact form; the next load names what it keeps, and a write empties
// the cache and starts a new read.
TEST(TaskListReaderReplies, LoadsAtTheSameMomentShareOneCompactRequest)
{
    TempHome home;
    FakeDaemon halvornd(HalvornClient::socketPath());
    ASSERT_TRUE(halvornd.isListening());
    GTDCache::shared().clear();
    SharedTaskItems::clear();
    halvornd.setDefaultReply(QByteArray(R"({"success":true,"data":{"fields":["task_id","title"],"rows":[["a","One"]]}})"));
    // halvornd holds the first load's reply until this thread waits for it
    // (in a futex, joined to the load in flight).
    halvornd.holdReplies(true);

    std::optional<QList<TaskItem>> first;
    std::unique_ptr<QThread> reader(QThread::create([&first] { first = SharedTaskItems::load(); }));
    reader->start();
    ASSERT_TRUE(halvornd.waitForRequests(1));
    const pid_t joining = pid_t(::gettid());
    std::thread answer([&] {
        (void)ThreadSyscall::waitUntilBlockedIn(joining, {SYS_futex});
        halvornd.holdReplies(false);
    });
    const auto second = SharedTaskItems::load();
    answer.join();
    reader->wait();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(second->size(), 1);
    EXPECT_EQ(second->first().title, QStringLiteral("One"));
    EXPECT_TRUE(first->first().title.isSharedWith(second->first().title)) << "one read, one list";
    ASSERT_EQ(halvornd.requests().size(), 1);
    const QJsonObject request = halvornd.requestObjects().first();
    EXPECT_EQ(request.value("cmd").toString(), QStringLiteral("tasks"));
    EXPECT_EQ(request.value("params").toObject().value("fields").toArray(), QJsonArray::fromStringList(TaskListReader::fields()));

    // A halvornd that answers the whole list without files: no stamps kept.
    EXPECT_TRUE(SharedTaskItems::load());
    ASSERT_EQ(halvornd.requests().size(), 2);
    EXPECT_EQ(halvornd.requestObjects().last().value("params").toObject().value("known").toObject(), QJsonObject());
    SharedTaskItems::clear();
}

} // namespace

// The project records read from halvornd's compact projects list are those
// built from its whole project objects, member by member: the drawer whole,
// the counts, the health and the dates; and the reply is the smaller one.
TEST_F(TaskListReaderTest, CompactProjectRowsGiveTheRecordsOfTheWholeObjects)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/more.org"),
                               "* PROJECT Move house [0/3]\n  DEADLINE: <2026-04-01 Wed 09:00> SCHEDULED: <2026-03-20 Fri>\n"
                               "  :PROPERTIES:\n  :ID: proj-2\n  :FOCUS: yes\n  :EVERGREEN: t\n  :HORIZON: 2\n"
                               "  :OUTCOME: Living \"elsewhere\"\n  :LINKS: https://example.org\n  :TAGS: home\n  :END:\n"
                               "** WAITING Quote\n** TODO Boxes\n* PROJECT Orphan\n  :PROPERTIES:\n  :AREA: Garden\n"
                               "  :DESCRIPTION: Line one\\nline two\n  :END:\n"));
    daemon.reset();
    daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    const auto whole = CachedHalvornClient::projects(true);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->size(), 3);
    const auto reply = HalvornClient::exchange(ProjectListReader::request());
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains("\"rows\":[[")) << "the compact form was answered";
    EXPECT_LT(reply->size() * 2, QJsonDocument(*whole).toJson(QJsonDocument::Compact).size());
    const auto read = ProjectListReader::read(*reply);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), whole->size());
    for (qsizetype i = 0; i < whole->size(); ++i) {
        const ProjectItem expected = ProjectItem::fromJson(whole->at(i).toObject());
        const ProjectItem &got = read->at(i);
        SCOPED_TRACE(expected.title.toStdString());
        EXPECT_EQ(got.id, expected.id);
        EXPECT_EQ(got.taskId, expected.taskId);
        EXPECT_EQ(got.title, expected.title);
        EXPECT_EQ(got.description, expected.description);
        EXPECT_EQ(got.links, expected.links);
        EXPECT_EQ(got.file, expected.file);
        EXPECT_EQ(got.line, expected.line);
        EXPECT_EQ(got.area, expected.area);
        EXPECT_EQ(got.areaId, expected.areaId);
        EXPECT_EQ(got.deadline, expected.deadline);
        EXPECT_EQ(got.scheduled, expected.scheduled);
        EXPECT_EQ(got.taskCount, expected.taskCount);
        EXPECT_EQ(got.nextCount, expected.nextCount);
        EXPECT_EQ(got.waitingCount, expected.waitingCount);
        EXPECT_EQ(got.isFocus, expected.isFocus);
        EXPECT_EQ(got.isEvergreen, expected.isEvergreen);
        EXPECT_EQ(got.horizon, expected.horizon);
        EXPECT_EQ(got.health, expected.health);
        EXPECT_EQ(got.properties, expected.properties);
    }
    EXPECT_TRUE(read->at(1).isFocus);
    EXPECT_EQ(read->at(1).horizon, 2);
    EXPECT_EQ(read->at(1).waitingCount, 1);
    EXPECT_TRUE(read->at(0).deadline.has_value() || read->at(1).deadline.has_value());
}

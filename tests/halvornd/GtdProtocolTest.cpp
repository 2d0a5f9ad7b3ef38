// Reads, bad input, the index and gtd.json, concurrency and the process.
#include "GtdFixture.h"

#include "platform/UnixSocketClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using GtdReadTest = GtdFixture;
using GtdBadInputTest = GtdFixture;
using GtdIndexTest = GtdFixture;
using GtdConcurrencyTest = GtdFixture;
using GtdProcessTest = GtdFixture;

// Compares the whole list exactly as well as single entries, so a change in file order, in which
// entries are listed or in a key's spelling fails here. The nine titles are the fixture's full
// set; later tests rest on the same nine when they count index rows.
TEST_F(GtdReadTest, TasksCarryTheKeysTarselReads)
{
    start();
    const QJsonArray tasks = ok(QStringLiteral("tasks")).toArray();
    QStringList ids;
    for (const QJsonValue &t : tasks)
        ids << t.toObject().value("title").toString();
    // Inbox first, then files by path; projects and done entries included.
    EXPECT_EQ(ids, (QStringList{"Buy milk", "Plain note", "Call Ann", "Paint fence [1/2]", "Buy paint", "Sand boards",
                                "Fix door", "Plan trip", "Book hotel"}));
    // One entry stands for all in the key check: the loop asks only that each key is present, so a
    // key whose value is null or empty passes. The values are checked one by one further down.
    const QJsonObject paint = task("t-paint");
    for (const char *key : {"task_id", "id", "title", "state", "file", "line", "body", "outcome", "waiting_for", "links",
                            "tags", "focus", "is_focus", "project_id", "project", "project_name", "area_id", "area",
                            "area_name", "scheduled", "deadline", "created_at", "completed_at", "closed", "recurring",
                            "properties"})
        EXPECT_TRUE(paint.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(paint.contains("description"));
    EXPECT_EQ(paint.value("project_id").toString(), "p-fence");
    // The project's name comes without its cookie: the heading reads "Paint fence [1/2]", while
    // members carry "Paint fence". The name therefore stays the same when a task is completed and
    // the cookie changes.
    EXPECT_EQ(paint.value("project").toString(), "Paint fence");
    EXPECT_EQ(paint.value("area_id").toString(), "personal");
    EXPECT_EQ(paint.value("area").toString(), "Personal");
    EXPECT_EQ(paint.value("file").toString(), gtd("Areas/Personal/house.org"));
    EXPECT_EQ(paint.value("line").toInt(), 6);
    EXPECT_EQ(task("t-sand").value("completed_at").toString(), "2029-12-01T10:00:00Z");
    // Dates go out as full UTC timestamps, a deadline with its time at midnight. The index writes
    // the same kind of value differently, with a space and no Z, so the two forms must not be
    // compared as text.
    EXPECT_EQ(task("t-hotel").value("deadline").toString(), "2030-02-01T00:00:00Z");
    EXPECT_EQ(task("t-call").value("tags").toArray(), QJsonArray{"phone"});
}

TEST_F(GtdReadTest, AnAreaIdKeepsTheAreasRowsAndItsProjectsMembers)
{
    // A task filed in the inbox that joins the area's project by property.
    home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"),
                    "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n"
                    "* TODO Order brushes\n:PROPERTIES:\n:ID: t-brush\n:PROJECT: p-fence\n:END:\n");
    // Files written before this call are part of the first scan, so the requests below need no
    // waiting. Buy milk stays in the rewritten inbox as the counterexample: it lies in the same
    // file as Order brushes but must not show up under the area.
    start();
    auto titles = [](const QJsonArray &rows) {
        QStringList out;
        for (const QJsonValue &row : rows)
            out << row.toObject().value("title").toString();
        return out;
    };
    const QJsonArray all = ok(QStringLiteral("tasks")).toArray();
    const QJsonArray personal = ok(QStringLiteral("tasks"), {{"area_id", "personal"}}).toArray();
    // Order brushes comes first because the inbox sorts before the other files, even in a filtered
    // list. It belongs here only through its :PROJECT: property: p-fence lies in the personal
    // area, and the member follows it.
    EXPECT_EQ(titles(personal),
              (QStringList{"Order brushes", "Paint fence [1/2]", "Buy paint", "Sand boards", "Fix door"}));
    // The rows are those of the whole list.
    for (const QJsonValue &row : personal)
        EXPECT_TRUE(all.contains(row)) << row.toObject().value("title").toString().toStdString();
    // The title is the heading as written in the file, so it still says [1/2] although Order
    // brushes has joined the project from the inbox.
    EXPECT_EQ(titles(ok(QStringLiteral("projects"), {{"area_id", "personal"}}).toArray()),
              QStringList{"Paint fence [1/2]"});
    // An area without entries has none; an empty id asks for everything.
    EXPECT_TRUE(ok(QStringLiteral("tasks"), {{"area_id", "garden"}}).toArray().isEmpty());
    EXPECT_TRUE(ok(QStringLiteral("projects"), {{"area_id", "garden"}}).toArray().isEmpty());
    EXPECT_EQ(ok(QStringLiteral("tasks"), {{"area_id", ""}}).toArray(), all);
    EXPECT_EQ(ok(QStringLiteral("projects"), {{"area_id", ""}}).toArray().size(),
              ok(QStringLiteral("projects")).toArray().size());
}

TEST_F(GtdReadTest, ProjectsMetricsInboxAndAgenda)
{
    start();
    const QJsonArray projects = ok(QStringLiteral("projects")).toArray();
    ASSERT_EQ(projects.size(), 2);
    const QJsonObject fence = projects.at(0).toObject();
    EXPECT_EQ(fence.value("title").toString(), "Paint fence [1/2]");
    // Both counts leave out the project's own heading: Buy paint and Sand boards make 2, and the
    // done Sand boards makes 1, which agrees with the cookie [1/2].
    EXPECT_EQ(fence.value("task_count").toInt(), 2);
    EXPECT_EQ(fence.value("completed_count").toInt(), 1);
    EXPECT_EQ(fence.value("tasks").toObject().value("next").toInt(), 1);
    EXPECT_EQ(fence.value("next_action").toString(), "Buy paint");
    EXPECT_EQ(fence.value("next_actions").toArray().size(), 1);
    // Plan trip has Book hotel as its one task and still counts as stuck, so having an open task
    // is not enough for a healthy project. The review list at the end of this test must name the
    // same single project.
    EXPECT_EQ(projects.at(1).toObject().value("health").toString(), "stuck");

    const QJsonObject m = ok(QStringLiteral("metrics")).toObject();
    EXPECT_EQ(m.value("inbox").toInt(), 3);
    EXPECT_EQ(m.value("next").toInt(), 2);
    EXPECT_EQ(m.value("projects").toInt(), 2);
    // Total fits the nine entries less the two projects and the one done task: 9 - 2 - 1 = 6. The
    // total in gtd.json follows another rule and is 8 for the same files.
    EXPECT_EQ(m.value("total").toInt(), 6);
    EXPECT_EQ(m.value("done").toInt(), 1);
    EXPECT_EQ(ok(QStringLiteral("inbox_tasks")).toArray().size(), 3);

    const QJsonObject agenda = ok(QStringLiteral("agenda"), {{"date", "2030-01-10"}}).toObject();
    EXPECT_EQ(agenda.value("scheduled_today").toArray().size(), 1);
    // Overdue is measured against the date asked for, not against the clock: Book hotel is due on
    // 2030-02-01, so it is overdue when the agenda is asked for 2030-02-02.
    const QJsonObject later = ok(QStringLiteral("agenda"), {{"date", "2030-02-02"}}).toObject();
    EXPECT_EQ(later.value("overdue").toArray().size(), 1);
    // A day that does not exist is refused. It is not run on into 2 March, unlike the dates a
    // monthly repeat produces.
    EXPECT_EQ(reply(QStringLiteral("agenda"), {{"date", "2030-02-30"}}).value("code").toString(), "invalid_param");

    const QJsonArray areas = ok(QStringLiteral("areas")).toArray();
    ASSERT_GE(areas.size(), 2);
    EXPECT_EQ(areas.at(0).toObject().value("id").toString(), "personal");
    EXPECT_EQ(areas.at(0).toObject().value("project_count").toInt(), 1);
    EXPECT_EQ(ok(QStringLiteral("tags")).toArray(), QJsonArray{"phone"});
    EXPECT_TRUE(ok(QStringLiteral("review_projects")).toObject().value("stuck").toArray().size() == 1);
}

// A monthly repeat from the 31st shows on the days org's agenda shows it:
// a day past a month's end runs on into the next month (3 March), and the
// repeat is counted from the first date (31 March, then 1 May).
TEST_F(GtdReadTest, AMonthRepeaterShowsOnTheDaysOrgShowsIt)
{
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/monthly.org"),
                    "* TODO Pay rent\nSCHEDULED: <2090-01-31 Tue +1m>\n:PROPERTIES:\n:ID: t-rent\n:END:\n"
                    "* TODO Pay tax\nDEADLINE: <2092-02-29 Fri +1y>\n:PROPERTIES:\n:ID: t-tax\n:END:\n");
    start();
    // The rows with false matter as much as the others. Stopping at the month's end would show the
    // rent on 28 February and 30 April, and counting on from 3 March would lose 31 March. The tax
    // goes from 2092-02-29 to 2093-02-29, which runs on to 1 March, and four years on it is back
    // on 29 February.
    const struct
    {
        const char *date, *list, *id;
        bool shown;
    } cases[] = {
        {"2090-01-31", "scheduled_today", "t-rent", true},  {"2090-02-28", "scheduled_today", "t-rent", false},
        {"2090-03-03", "scheduled_today", "t-rent", true},  {"2090-03-31", "scheduled_today", "t-rent", true},
        {"2090-04-30", "scheduled_today", "t-rent", false}, {"2090-05-01", "scheduled_today", "t-rent", true},
        {"2093-02-28", "due_today", "t-tax", false},        {"2093-03-01", "due_today", "t-tax", true},
        {"2096-02-29", "due_today", "t-tax", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        bool shown = false;
        // Only the list named in the case is searched, so an entry that the agenda puts under
        // another heading counts as not shown.
        for (const QJsonValue &t : ok(QStringLiteral("agenda"), {{"date", c.date}}).toObject().value(c.list).toArray())
            shown = shown || t.toObject().value("task_id").toString() == c.id;
        EXPECT_EQ(shown, c.shown);
    }
}

// The counts name the data they were made from: the run (`started_at`) and
// the changes since its first scan (`generation`). Reads and a request that
// changes nothing leave the pair; a change moves it.
TEST_F(GtdReadTest, MetricsNameTheDataTheyCount)
{
    start();
    const QJsonObject first = ok(QStringLiteral("metrics")).toObject();
    // The default of -1 tells a missing key from a real 0. The other reads of this reply work the
    // same way: each default is a value that makes its check fail.
    EXPECT_EQ(first.value("generation").toInteger(-1), 0);
    const qint64 startedAt = first.value("started_at").toInteger(0);
    EXPECT_GT(startedAt, QDateTime::currentDateTime().addDays(-1).toMSecsSinceEpoch());
    ok(QStringLiteral("tasks"));
    ok(QStringLiteral("projects"));
    const QString taskId = ok(QStringLiteral("tasks")).toArray().first().toObject().value("task_id").toString();
    // An update that names an entry but no field to change is accepted and reports changed as
    // false. It must leave the generation at 0, or a client would take its counts for outdated
    // after a request that did nothing.
    EXPECT_FALSE(ok(QStringLiteral("update"), {{"task_id", taskId}}).toObject().value("changed").toBool(true));
    EXPECT_EQ(ok(QStringLiteral("metrics")).toObject().value("generation").toInteger(-1), 0);

    ok(QStringLiteral("create"), {{"title", "Water the plants"}});
    const QJsonObject after = ok(QStringLiteral("metrics")).toObject();
    // Asks for more than 0, not for exactly 1: the generation tells that the data moved, and
    // nothing here promises one step for each request. The start time must stay, since both
    // numbers together name the data.
    EXPECT_GT(after.value("generation").toInteger(0), 0);
    EXPECT_EQ(after.value("started_at").toInteger(0), startedAt);
}

TEST_F(GtdBadInputTest, ErrorsAreClearAndTheDaemonKeepsServing)
{
    start();
    struct Case { QByteArray request; const char *code; };
    // The cases go from the outside in: bytes that are no valid JSON request, then an unknown
    // module or command, then parameters. A task_id left out is missing_param, while an empty one
    // is looked up like any other and gives not_found. The last case holds the byte 0xff, which is
    // never valid in UTF-8.
    const Case cases[] = {
        {"not json\n", "bad_request"},
        {"[1,2]\n", "bad_request"},
        {"{\"module\": 5, \"cmd\": \"tasks\"}\n", "bad_request"},
        {"{\"module\": \"gtd\", \"cmd\": \"tasks\", \"params\": [1]}\n", "bad_request"},
        {"{\"module\": \"notes\", \"cmd\": \"x\"}\n", "unknown_module"},
        {"{\"module\": \"gtd\", \"cmd\": \"frobnicate\"}\n", "unknown_command"},
        {"{\"module\": \"gtd\", \"cmd\": \"complete\", \"params\": {}}\n", "missing_param"},
        {"{\"module\": \"gtd\", \"cmd\": \"complete\", \"params\": {\"task_id\": {}}}\n", "invalid_param"},
        {"{\"module\": \"gtd\", \"cmd\": \"update\", \"params\": {\"task_id\": \"t-milk\", \"tags\": 5}}\n", "invalid_param"},
        {"{\"module\": \"gtd\", \"cmd\": \"delete\", \"params\": {\"task_id\": \"t-milk\", \"hard\": []}}\n", "invalid_param"},
        {"{\"module\": \"gtd\", \"cmd\": \"update\", \"params\": {\"task_id\": \"t-milk\", \"deadline\": \"2024-02-30\"}}\n", "invalid_param"},
        {"{\"module\": \"gtd\", \"cmd\": \"update\", \"params\": {\"task_id\": \"t-milk\", \"scheduled\": \"2024-02-03 25:00\"}}\n", "invalid_param"},
        {"{\"module\": \"gtd\", \"cmd\": \"update\", \"params\": {\"task_id\": \"nope\", \"title\": \"x\"}}\n", "not_found"},
        {"{\"module\": \"gtd\", \"cmd\": \"update\", \"params\": {\"task_id\": \"t-milk\", \"title\": \" \\n \"}}\n", "invalid_param"},
        {"{\"module\": \"gtd\", \"cmd\": \"complete\", \"params\": {\"task_id\": \"\"}}\n", "not_found"},
        {"{\"module\": \"gtd\", \"cmd\": \"title\xff\"}\n", "bad_request"},
    };
    const QByteArray before = read("Inbox.org");
    for (const Case &c : cases) {
        const QJsonObject r = QJsonDocument::fromJson(daemon->exchange(c.request)).object();
        EXPECT_FALSE(r.value("success").toBool(true)) << c.request.toStdString();
        // isNull() is true for a JSON null but not for an absent key, so an error reply has to
        // carry "data": null and may not leave the key out.
        EXPECT_TRUE(r.value("data").isNull());
        EXPECT_EQ(r.value("code").toString().toStdString(), c.code) << c.request.toStdString();
        EXPECT_FALSE(r.value("error").toString().isEmpty());
    }
    // The cases that try to change something and name a real entry all name t-milk, so comparing
    // Inbox.org byte for byte shows that a refused request wrote nothing.
    EXPECT_EQ(read("Inbox.org"), before);

    // 10 MB: refused; a connection that sends nothing and one that closes at once.
    const QByteArray huge = "{\"module\":\"gtd\",\"cmd\":\"tasks\",\"params\":{\"x\":\"" + QByteArray(10 * 1024 * 1024, 'a') + "\"}}\n";
    // The reply has to arrive although the request is too big to be accepted: the client must be
    // able to read the too_large code and not just see its connection dropped.
    const QByteArray hugeReply = daemon->exchange(huge, std::chrono::seconds(20));
    EXPECT_EQ(QJsonDocument::fromJson(hugeReply).object().value("code").toString(), "too_large")
        << hugeReply.left(200).toStdString();
    // A plain socket is used because exchange() sends a request and waits for the reply, while
    // this connection has to stay open and silent during the calls that follow.
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(daemon->socketPath());
    // Copies the path without its terminating zero; the zeroed struct supplies it. This holds as
    // long as the path is shorter than sun_path.
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // A connection that closes without a request gets no reply.
    EXPECT_TRUE(daemon->exchange("").isEmpty());
    // The daemon still answers while that connection hangs.
    EXPECT_EQ(ok(QStringLiteral("metrics")).toObject().value("inbox").toInt(), 3);
    ::close(silent);
    // Asked once more after the silent connection has closed: a client that hangs up without ever
    // sending a request must not disturb the daemon either.
    EXPECT_EQ(ok(QStringLiteral("metrics")).toObject().value("inbox").toInt(), 3);
}

TEST_F(GtdIndexTest, IndexRowsAndMetricsFileFollowAChange)
{
    start();
    const QString db = home->filePath(".cache/halvorn/halvorn.db");
    // Tarsel's way: one read-only connection kept open for the whole run.
    SQLite::Database reader(db.toStdString(), SQLite::OPEN_READONLY);
    // Every call prepares and finishes its own statement, which ends the read transaction with it.
    // That is why polling over the one open connection sees rows the daemon has committed in the
    // meantime.
    auto count = [&](const char *sql) { return reader.execAndGet(sql).getInt64(); };
    QElapsedTimer timer;
    timer.start();
    // The index is written in the background, so the test polls until all nine entries are there.
    // When the time runs out the loop just ends, and the check after it reports the count that was
    // reached.
    while (count("SELECT COUNT(*) FROM tasks") != 9 && timer.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tasks"), 9);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tasks WHERE task_id IS NULL OR state IS NULL OR title IS NULL OR file IS NULL"
                    " OR line IS NULL OR level IS NULL OR recurring IS NULL"), 0);
    {
        // The braces around this statement are needed: a SELECT that has been stepped and not
        // finished keeps the connection's read transaction open. Left alive, it could hide the
        // daemon's next commit from the polling below or hold that commit up.
        SQLite::Statement row(reader, "SELECT state, file, line, project, project_id, area_id, closed, deadline FROM tasks WHERE task_id = 't-sand'");
        ASSERT_TRUE(row.executeStep());
        EXPECT_EQ(row.getColumn(0).getString(), "DONE");
        EXPECT_EQ(QString::fromStdString(row.getColumn(1).getString()), gtd("Areas/Personal/house.org"));
        EXPECT_EQ(row.getColumn(2).getInt(), 10);
        EXPECT_EQ(row.getColumn(3).getString(), "Paint fence");
        EXPECT_EQ(row.getColumn(4).getString(), "p-fence");
        EXPECT_EQ(row.getColumn(5).getString(), "personal");
        EXPECT_EQ(row.getColumn(6).getString(), "2029-12-01 10:00:00");
    }
    const QByteArray inode = QByteArray::number(QFileInfo(db).metadataChangeTime().toMSecsSinceEpoch());
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"state", "NEXT"}, {"deadline", "2020-01-01"},
                                  {"tags", QJsonArray{"shop", "quick"}}});
    timer.restart();
    // Waits for the state alone. The deadline and the two tags are then checked without another
    // wait, so they have to become visible together with the state and not in a later commit.
    while (count("SELECT COUNT(*) FROM tasks WHERE task_id = 't-milk' AND state = 'NEXT'") != 1 && timer.elapsed() < 5000)
        QThread::msleep(50);
    // Deadlines are stored as text starting with year, month and day, which sorts by date. The
    // overdue statement relies on this: '2020-01-01' is less than the text date('now') returns.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tasks WHERE task_id = 't-milk' AND state = 'NEXT' AND deadline = '2020-01-01'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM task_tags WHERE task_id = 't-milk'"), 2);
    // Tarsel's overdue statement, verbatim.
    EXPECT_EQ(count("    SELECT COUNT(*) FROM tasks \n    WHERE deadline < date('now') \n    AND state NOT IN ('DONE', 'CANCELLED')\n    AND file NOT LIKE '%/Reminders/%'"), 1);

    QJsonObject metrics;
    timer.restart();
    do {
        QFile f(home->filePath(".cache/halvorn/gtd.json"));
        if (f.open(QIODevice::ReadOnly))
            metrics = QJsonDocument::fromJson(f.readAll()).object();
        // The count was 2 before t-milk became NEXT, so 3 marks a file written after the change. A
        // file that is absent or cannot be parsed gives an empty object, whose count reads as 0,
        // and the loop tries again.
        if (metrics.value("next").toInt() == 3)
            break;
        QThread::msleep(50);
    } while (timer.elapsed() < 5000);
    // keys() returns the names sorted, so the expected list is alphabetical whatever order the
    // file has. A new key in gtd.json has to be added here at its sorted place.
    EXPECT_EQ(metrics.keys(), (QStringList{"inbox", "next", "overdue", "projects", "recurring", "reminders", "someday",
                                           "todo", "total", "updated_at", "waiting"}));
    EXPECT_EQ(metrics.value("next").toInt(), 3);
    EXPECT_EQ(metrics.value("overdue").toInt(), 1);
    // Still 3 although t-milk is now NEXT: the entry has not left Inbox.org, and the inbox count
    // goes by where an entry is filed, not by its state.
    EXPECT_EQ(metrics.value("inbox").toInt(), 3);
    EXPECT_EQ(metrics.value("total").toInt(), 8);
    for (const QString &k : metrics.keys())
        EXPECT_TRUE(metrics.value(k).isDouble()) << k.toStdString();
}

// The first model reply comes after the index and gtd.json hold the first
// scan: no waiting here.
TEST_F(GtdIndexTest, TheIndexAndMetricsFileAreWrittenBeforeTheFirstModelReply)
{
    start();
    ok(QStringLiteral("metrics"));
    SQLite::Database reader(home->filePath(".cache/halvorn/halvorn.db").toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(reader.execAndGet("SELECT COUNT(*) FROM tasks").getInt64(), 9);
    QFile f(home->filePath(".cache/halvorn/gtd.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The total of 8 fits the nine entries less the done one; the two projects are counted here,
    // unlike in the total of the metrics command, which is 6.
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll()).object().value("total").toInt(), 8);
}

TEST_F(GtdIndexTest, AnEditorsChangeReachesTheIndexThroughTheWatcher)
{
    // The empty list takes the place of start's default options, under which the daemon runs
    // without its watcher. With the default, the new file could be found by the periodic sweep and
    // the test would prove nothing about the watcher.
    start({});
    const QString db = home->filePath(".cache/halvorn/halvorn.db");
    SQLite::Database reader(db.toStdString(), SQLite::OPEN_READONLY);
    home->writeFile("Documents/GTD/Areas/Personal/new.org", "* NEXT Written by hand\n:PROPERTIES:\n:ID: t-hand\n:END:\n");
    QElapsedTimer timer;
    timer.start();
    while (reader.execAndGet("SELECT COUNT(*) FROM tasks WHERE task_id = 't-hand'").getInt() != 1 && timer.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_EQ(reader.execAndGet("SELECT COUNT(*) FROM tasks WHERE task_id = 't-hand'").getInt(), 1);
    // A change behind our back is never overwritten: the next write builds on it.
    home->writeFile("Documents/GTD/Inbox.org", read("Inbox.org") + "* TODO Typed in an editor\n");
    // Sent straight after the file was changed, with no wait for the watcher. The daemon therefore
    // cannot count on having been told of the new text and has to notice it while it handles this
    // update.
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"state", "NEXT"}});
    EXPECT_TRUE(read("Inbox.org").contains("* NEXT Buy milk\n"));
    EXPECT_TRUE(read("Inbox.org").endsWith("* TODO Typed in an editor\n"));
}

// A task of another file that joins a project through :PROJECT: follows the project's rename.
TEST_F(GtdIndexTest, RenamingAProjectRefreshesTheRowsOfItsMembersInOtherFiles)
{
    home->writeFile("Documents/GTD/Areas/Personal/linked.org",
                    "* TODO Pack bags\n:PROPERTIES:\n:ID: t-bags\n:PROJECT: p-trip\n:END:\n");
    start();
    const QString db = home->filePath(".cache/halvorn/halvorn.db");
    SQLite::Database reader(db.toStdString(), SQLite::OPEN_READONLY);
    auto projectOfBags = [&] {
        // The two COALESCE calls keep three cases apart: the project's name, an empty string for a
        // row without a project, and '<no row>' when t-bags is not in the index at all. Without
        // the outer one, a row that was lost could pass for one whose project was cleared.
        return QString::fromStdString(reader.execAndGet("SELECT COALESCE((SELECT COALESCE(project, '') FROM tasks WHERE task_id = 't-bags'), '<no row>')").getString());
    };
    QElapsedTimer timer;
    timer.start();
    while (projectOfBags() != "Plan trip" && timer.elapsed() < 5000)
        QThread::msleep(20);
    // The rename below means something only if the row held the old name first, so the test stops
    // here if it did not.
    ASSERT_EQ(projectOfBags(), "Plan trip");
    // This changes the heading in trip.org only. Nothing in linked.org changes, so no change of
    // that file can bring its row up to date: the refresh has to follow from the project.
    ok(QStringLiteral("update"), {{"task_id", "p-trip"}, {"title", "Plan holiday"}});
    timer.restart();
    while (projectOfBags() != "Plan holiday" && timer.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(projectOfBags(), "Plan holiday");
    // The project gone: the member's row no longer names it.
    ok(QStringLiteral("delete"), {{"task_id", "p-trip"}, {"hard", true}});
    timer.restart();
    while (!projectOfBags().isEmpty() && timer.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(projectOfBags(), "");
}

// Without a watcher the periodic sweep still brings an editor's file into the index.
TEST_F(GtdIndexTest, ThePeriodicSweepFindsAFileTheWatcherNeverReported)
{
    start();
    const QString db = home->filePath(".cache/halvorn/halvorn.db");
    SQLite::Database reader(db.toStdString(), SQLite::OPEN_READONLY);
    home->writeFile("Documents/GTD/Areas/Personal/swept.org", "* NEXT Found by the sweep\n:PROPERTIES:\n:ID: t-swept\n:END:\n");
    QElapsedTimer timer;
    timer.start();
    // No request is sent while waiting, so none can be what makes the daemon look at the folder.
    // The sweep has to come round and the row be written within these six seconds.
    while (reader.execAndGet("SELECT COUNT(*) FROM tasks WHERE task_id = 't-swept'").getInt() != 1 && timer.elapsed() < 6000)
        QThread::msleep(50);
    EXPECT_EQ(reader.execAndGet("SELECT COUNT(*) FROM tasks WHERE task_id = 't-swept'").getInt(), 1);
}

TEST_F(GtdConcurrencyTest, FiftyClientsChangingAtOnceAreAllApplied)
{
    start();
    constexpr int clients = 50;
    std::atomic<int> failures{0};
    std::mutex answersMutex;
    QStringList answers;
    std::vector<std::thread> threads;
    const QString socket = daemon->socketPath();
    // Even numbers create 25 tasks in the inbox. Odd numbers update one of two entries: 1, 5, ...
    // 49 add 13 properties to t-door, and 3, 7, ... 47 add 12 to t-hotel. Each update uses a
    // property name of its own, so one that overwrites another leaves a gap that can be seen.
    for (int i = 0; i < clients; ++i) {
        // The index i is captured by value because the loop goes on while the thread runs. The
        // rest is captured by reference, which holds because all threads are joined before those
        // variables go out of scope.
        threads.emplace_back([&, i] {
            QJsonObject request{{"module", "gtd"}, {"cmd", "create"},
                                {"params", QJsonObject{{"title", QStringLiteral("Task %1").arg(i)}, {"state", "TODO"}}}};
            if (i % 2)
                request = QJsonObject{{"module", "gtd"}, {"cmd", "update"},
                                      {"params", QJsonObject{{"task_id", i % 4 == 1 ? "t-door" : "t-hotel"},
                                                             {"props", QJsonObject{{QStringLiteral("K%1").arg(i), "v"}}}}}};
            const auto result = UnixSocketClient::exchange(socket, QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n',
                                                           std::chrono::seconds(30));
            if (!result.ok || !QJsonDocument::fromJson(result.reply).object().value("success").toBool()) {
                ++failures;
                const std::lock_guard lock(answersMutex);
                answers.append(result.ok ? QString::fromUtf8(result.reply).trimmed() : result.error);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0) << answers.join('\n').toStdString();
    const QByteArray inbox = read("Inbox.org");
    // The line break in the search text keeps "Task 1" from matching "Task 10". Exactly one match
    // rules out a lost task as well as one applied twice.
    for (int i = 0; i < clients; i += 2)
        EXPECT_EQ(inbox.count(QStringLiteral("* TODO Task %1\n").arg(i).toUtf8()), 1) << i;
    const QByteArray house = read("Areas/Personal/house.org");
    const QByteArray trip = read("Projects/trip.org");
    for (int i = 1; i < clients; i += 2)
        EXPECT_EQ((i % 4 == 1 ? house : trip).count(QStringLiteral(":K%1: v\n").arg(i).toUtf8()), 1) << i;
    // Still well formed: one drawer per entry, the tree reads back whole.
    EXPECT_EQ(ok(QStringLiteral("tasks")).toArray().size(), 9 + clients / 2);
    // house.org has four entries: the project, its two tasks and Fix door. All 13 new properties
    // must have gone into the one drawer t-door already had, so the number of :END: lines stays at
    // four.
    EXPECT_EQ(house.count(":END:\n"), 4);
}

TEST_F(GtdProcessTest, CommandLinesVersionSecondInstanceAndSigterm)
{
    start({QStringLiteral("--http"), QStringLiteral("--reminders"), QStringLiteral("-x"), QStringLiteral("--no-watch")});
    // An option the daemon does not know is logged and skipped, and the start goes on. The
    // requests further down show that it serves as usual.
    EXPECT_TRUE(daemon->log().contains("ignoring unknown option '-x'"));
    const QString socket = daemon->socketPath();
    // A second instance exits 0 and leaves the first serving. It waits up to
    // 5 s for the lock (a first instance may be ending) and, started by hand,
    // starts itself once more for its malloc setting: on a busy machine that
    // is well over 10 s, so the bound only guards against a hang.
    ChildProcess second(DaemonUnderTest::resourcesDir() + "/halvornd", {"-v", "-reminders"});
    ASSERT_TRUE(second.start(nullptr));
    QElapsedTimer timer;
    timer.start();
    while (second.isRunning() && timer.elapsed() < 60000)
        QThread::msleep(50);
    EXPECT_FALSE(second.isRunning());
    EXPECT_EQ(ok(QStringLiteral("metrics")).toObject().value("inbox").toInt(), 3);
    EXPECT_EQ(daemon->stop(), 0);
    // The path was read while the daemon was running. An orderly stop has to remove the socket
    // file as well as return 0.
    EXPECT_FALSE(QFile::exists(socket));
    daemon.reset();

    ChildProcess version(DaemonUnderTest::resourcesDir() + "/halvornd", {"--version"});
    ASSERT_TRUE(version.start(nullptr));
    timer.restart();
    // Like the second instance, --version starts itself once more first.
    while (version.isRunning() && timer.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_FALSE(version.isRunning());
}

// Started over a home without its GTD folder, halvornd makes one it serves:
// the Reminders and Checklists folders and an empty Inbox.org and
// Archive.org. A GTD folder that exists is left as it is, nothing added.
TEST_F(GtdProcessTest, AMissingGtdFolderIsMadeAndAnExistingOneLeftAsItIs)
{
    // Drops the separator at the end, so that root reads as the daemon logs it; the check of the
    // log line below compares the text exactly.
    const QString root = gtd(QString()).chopped(1);
    ASSERT_TRUE(QDir(root).removeRecursively());
    start();
    for (const char *folder : {"Reminders", "Checklists"})
        EXPECT_TRUE(QFileInfo(gtd(QLatin1String(folder))).isDir()) << folder;
    for (const char *file : {"Inbox.org", "Archive.org"}) {
        EXPECT_TRUE(QFileInfo(gtd(QLatin1String(file))).isFile()) << file;
        EXPECT_EQ(read(QLatin1String(file)), QByteArray()) << file;
    }
    // The two folders and two files checked above are all there may be: 2 + 2 = 4. Areas and
    // Projects are not made in advance.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);
    EXPECT_TRUE(daemon->log().contains("created the GTD folder " + root.toUtf8())) << daemon->log().constData();
    EXPECT_TRUE(ok(QStringLiteral("tasks")).toArray().isEmpty());
    ASSERT_EQ(daemon->stop(), 0);
    daemon.reset();

    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Projects/shed.org"), "* TODO Paint the shed\n"));
    start();
    EXPECT_EQ(ok(QStringLiteral("tasks")).toArray().size(), 1);
    // The exact list shows that not even a missing Inbox.org is added to a folder that already
    // exists.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Projects")});
    EXPECT_EQ(daemon->log().count("created the GTD folder"), 1) << "only the first start's";
}

// A program that looked Inbox.org up before halvornd replaced it (a shell's
// >>) appends to the file the replace removed. halvornd stopped right after
// carries those bytes over to the file under the name on its way out, as it
// would have a few seconds later: nothing written is lost to the stop.
TEST_F(GtdProcessTest, AWriteIntoTheReplacedFileIsCarriedOverAtStop)
{
    start();
    // O_PATH opens the file for neither reading nor writing but keeps hold of it, like a program
    // that has looked the name up and not yet written. It has to come before the update, which
    // puts a new file under the name.
    const int found = ::open(QFile::encodeName(gtd(QStringLiteral("Inbox.org"))).constData(), O_PATH | O_CLOEXEC);
    ASSERT_GE(found, 0);
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"state", "NEXT"}});
    // The name now leads to the new file, so the old one is reached through the descriptor's entry
    // in /proc, which still refers to the file that was removed.
    const QByteArray removed = "/proc/self/fd/" + QByteArray::number(found);
    const int fd = ::open(removed.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(::write(fd, "* TODO Written late\n", 20), 20);
    ::close(fd);
    ::close(found);
    EXPECT_EQ(daemon->stop(), 0);
    const QByteArray inbox = read(QStringLiteral("Inbox.org"));
    EXPECT_TRUE(inbox.contains("* NEXT Buy milk\n")) << inbox.constData();
    EXPECT_TRUE(inbox.endsWith("* TODO Written late\n")) << inbox.constData();
    // The carried-over bytes must end up in Inbox.org itself, with no second file beside it whose
    // name begins the same way.
    EXPECT_EQ(QDir(gtd(QString())).entryList({QStringLiteral("Inbox.org*")}, QDir::Files),
              QStringList{QStringLiteral("Inbox.org")});
}

// An entry's updated_at is the last change of its text, not the last start of
// halvornd: a restart keeps it for every entry whose text is unchanged, and an
// entry edited while halvornd was away counts as changed then.
TEST_F(GtdIndexTest, UpdatedAtOfUnchangedEntriesSurvivesARestart)
{
    const QString house = gtd(QStringLiteral("Areas/Personal/house.org"));
    const qint64 threeDaysAgo = QDateTime::currentSecsSinceEpoch() - 3 * 86400;
    {
        QFile file(house);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Has to be done before the first start: with no earlier record of these entries, the
        // daemon takes the file's modification time as their updated_at.
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(threeDaysAgo, Qt::UTC), QFileDevice::FileModificationTime));
    }
    const auto updatedAt = [this](const char *id) {
        return QDateTime::fromString(task(QString::fromLatin1(id)).value("updated_at").toString(), Qt::ISODate).toSecsSinceEpoch();
    };
    start();
    EXPECT_EQ(updatedAt("t-paint"), threeDaysAgo);
    // Rewrites house.org, which gives the whole file a new modification time. From here on t-paint
    // can keep its old time only if times are held for each entry and not read from the file.
    ok(QStringLiteral("update"), {{"task_id", "t-door"}, {"title", "Fix the door"}});
    const qint64 doorChanged = updatedAt("t-door");
    EXPECT_GE(doorChanged, QDateTime::currentSecsSinceEpoch() - 60);
    EXPECT_EQ(daemon->stop(), 0);
    daemon.reset();

    QByteArray text = read(QStringLiteral("Areas/Personal/house.org"));
    ASSERT_TRUE(text.contains("** DONE Sand boards\n"));
    // Changes the text of one entry while the daemon is away. The file is newer as a whole after
    // this, yet after the restart only t-sand may count as changed.
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/house.org"),
                    text.replace("** DONE Sand boards\n", "** DONE Sand all boards\n"));
    const qint64 restarted = QDateTime::currentSecsSinceEpoch();
    start();
    EXPECT_EQ(updatedAt("t-paint"), threeDaysAgo);
    EXPECT_EQ(updatedAt("t-door"), doorChanged);
    EXPECT_GE(updatedAt("t-sand"), restarted);
    // The index rows say the same, once written.
    SQLite::Database reader(home->filePath(".cache/halvorn/halvorn.db").toStdString(), SQLite::OPEN_READONLY);
    QElapsedTimer timer;
    timer.start();
    // The index file still holds rows from the first run, so finding t-paint would prove nothing.
    // The new title can only come from the second run, and once it is there the row of t-paint can
    // be checked.
    while (reader.execAndGet("SELECT COUNT(*) FROM tasks WHERE title = 'Sand all boards'").getInt() != 1 && timer.elapsed() < 30000)
        QThread::msleep(50);
    EXPECT_EQ(reader.execAndGet("SELECT updated_at FROM tasks WHERE task_id = 't-paint'").getString(),
              QDateTime::fromSecsSinceEpoch(threeDaysAgo, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss").toStdString());
}

// Every reader of a flag property takes the same words for yes: the entry's
// focus, the reply's FOCUS property and the index agree on each form.
TEST_F(GtdIndexTest, FlagPropertiesFollowOneRuleEverywhere)
{
    // Case and surrounding blanks do not matter for yes, and anything that is not a known word for
    // yes counts as no, "maybe" included.
    const struct
    {
        const char *value;
        bool focused;
    } forms[] = {{"t", true}, {"TRUE", true}, {" yes ", true}, {"1", true}, {"On", true},
                 {"nil", false}, {"no", false}, {"0", false}, {"maybe", false}};
    QByteArray org;
    for (int i = 0; i < int(std::size(forms)); ++i)
        org += "* NEXT Flag " + QByteArray::number(i) + "\n:PROPERTIES:\n:ID: f-" + QByteArray::number(i)
               + "\n:FOCUS: " + forms[i].value + "\n:END:\n";
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/flags.org"), org);
    start();
    SQLite::Database reader(home->filePath(".cache/halvorn/halvorn.db").toStdString(), SQLite::OPEN_READONLY);
    QElapsedTimer timer;
    timer.start();
    while (reader.execAndGet("SELECT COUNT(*) FROM tasks WHERE task_id LIKE 'f-%'").getInt() != int(std::size(forms))
           && timer.elapsed() < 30000)
        QThread::msleep(50);
    for (int i = 0; i < int(std::size(forms)); ++i) {
        SCOPED_TRACE(forms[i].value);
        const QJsonObject t = task(QStringLiteral("f-%1").arg(i));
        EXPECT_EQ(t.value("is_focus").toBool(), forms[i].focused);
        // Whatever the file says, the reply uses one form: "t" for yes and an empty string for no.
        // The FOCUS property in the reply is brought to "t" as well, so a client never has to know
        // the list of words.
        EXPECT_EQ(t.value("focus").toString(), forms[i].focused ? "t" : "");
        if (forms[i].focused) {
            EXPECT_EQ(t.value("properties").toObject().value("FOCUS").toString(), "t");
        }
        EXPECT_EQ(reader.execAndGet(QStringLiteral("SELECT is_focus FROM tasks WHERE task_id = 'f-%1'").arg(i).toStdString()).getInt(),
                  forms[i].focused ? 1 : 0);
    }
}

#include "halvornd/store/GtdStore.h"
#include "halvornd/gtd/AreaRows.h"
#include "halvornd/gtd/CompactTaskRows.h"
#include "halvornd/gtd/GtdSummaries.h"
#include "halvornd/gtd/ProjectTaskTitles.h"
#include "halvornd/gtd/TaskRowsCache.h"
#include "halvornd/gtd/TaskViews.h"
#include "halvornd/server/Dispatcher.h"
#include "halvornd/index/IndexWriter.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/DateText.h"
#include "halvornd/store/JsonText.h"

#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <QTimeZone>

#include <gtest/gtest.h>

// The parallel serialisation of the task list gives the bytes of the plain one,
// whatever mix of empty and full files the tree has.
TEST(TaskViewsTest, TheParallelTaskListHasTheBytesOfTheSerialOne)
{
    TempHome home;
    home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO Inbox one\n* Plain note\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/empty.org"), "#+TITLE: Nothing here\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/a.org"),
                   "* PROJECT Launch [0/1]\n:PROPERTIES:\n:ID: p-launch\n:END:\n** NEXT Draft \"notes\" :work:\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"), "* TODO Linked\n:PROPERTIES:\n:PROJECT: p-launch\n:END:\n");
    home.writeFile(QStringLiteral("GTD/Projects/c.org"), "");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath(QStringLiteral("GTD"))});
    GtdStore store(settings);
    store.scanAll();
    const auto model = store.model();
    const TaskViews views(*model, QDateTime(QDate(2030, 1, 1), QTime(12, 0), QTimeZone::utc()));
    ASSERT_EQ(views.tasks().size(), 5);
    EXPECT_EQ(views.tasksJson(), QJsonDocument(views.tasks()).toJson(QJsonDocument::Compact));
    // The projects reply too, in the envelope of every other reply.
    EXPECT_EQ(views.projectsJson(Dispatcher::sortedSuccessPrefix, Dispatcher::sortedSuccessSuffix),
              Dispatcher::success(views.projects()));

    GtdStore none(settings);
    EXPECT_EQ(TaskViews(*none.model()).tasksJson(), QByteArray("[]"));
}

namespace {

// Every member the compact task list offers.
const QStringList compactFieldNames = {
    "task_id", "id", "title", "state", "priority", "level", "file", "line", "description", "body", "outcome",
    "waiting_for", "links", "effort", "tags", "all_tags", "focus", "is_focus", "project_id", "project",
    "project_name", "area_id", "area", "area_name", "parent_id", "scheduled", "deadline", "scheduled_date",
    "deadline_date", "scheduled_has_time", "deadline_has_time", "created_at", "completed_at", "closed",
    "updated_at", "recurring", "workspace", "reminder"};

// The compact reply's data as the task objects give it: per task, the asked
// members in the asked order, null for a member the object leaves out.
QJsonObject compactFromObjects(const QJsonArray &tasks, const QStringList &fields)
{
    QJsonArray rows;
    for (const QJsonValue &task : tasks) {
        QJsonArray row;
        for (const QString &field : fields) {
            QJsonObject object = task.toObject();
            QString key = field;
            if (field.startsWith("properties.")) {
                object = object.value("properties").toObject();
                key = field.mid(11);
            }
            row.append(object.contains(key) ? object.value(key) : QJsonValue(QJsonValue::Null));
        }
        rows.append(row);
    }
    return QJsonObject{{"fields", QJsonArray::fromStringList(fields)}, {"rows", rows}};
}

QJsonObject compactData(const QList<QByteArray> &pieces)
{
    return QJsonDocument::fromJson(pieces.join()).object().value("data").toObject();
}

} // namespace

// Rows kept per file are reused only while they are still right: after each
// change the cached reply has the bytes of one built from nothing, also for
// a file that did not change but whose rows read another file or the areas.
// The projects reply takes its next actions from the kept rows: right both
// before the task list is asked again (some rows stale) and after.
TEST(TaskViewsTest, KeptRowsFollowEveryChangeTheyDependOn)
{
    TempHome home;
    const QString root = home.filePath(QStringLiteral("GTD"));
    home.writeFile(QStringLiteral("GTD/Areas/Work/a.org"),
                   "* PROJECT Launch [0/1]\n:PROPERTIES:\n:ID: p-launch\n:END:\n** NEXT Draft\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"),
                   "* TODO Linked\n:PROPERTIES:\n:ID: t-linked\n:PROJECT: p-launch\n:END:\n"
                   "* TODO [#A] Alone \u00e6\u00f8 :home:call:\nSCHEDULED: <2030-01-02 Wed 09:30> DEADLINE: <2030-01-05 Sat>\n"
                   ":PROPERTIES:\n:DESCRIPTION: Say \"hi\"\n:FOCUS: yes\n:CREATED: [2029-12-30 Sun 10:00]\n:Effort: 0:30\n:END:\n"
                   "Some body text\n"
                   "* TODO Water plants\nSCHEDULED: <2030-01-03 Thu +2w>\n"
                   "* NEXT Linked next\n:PROPERTIES:\n:PROJECT: p-launch\n:END:\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), root});
    settings.areas.append(AreaConfig{QStringLiteral("work"), QStringLiteral("Work")});
    settings.areas.last().dir = QStringLiteral("Areas/Work");
    GtdStore store(settings);
    store.scanAll();
    TaskRowsCache cache;
    auto expectFresh = [&](const char *step) {
        SCOPED_TRACE(step);
        const auto model = store.model();
        const QByteArray projects = TaskViews(*model).projectsJson(Dispatcher::sortedSuccessPrefix, Dispatcher::sortedSuccessSuffix);
        EXPECT_EQ(cache.projectsPieces(model, Dispatcher::sortedSuccessPrefix, Dispatcher::sortedSuccessSuffix).join(), projects);
        EXPECT_EQ(cache.replyPieces(model).join(), Dispatcher::successReply(TaskViews(*model).tasksJson()));
        EXPECT_EQ(cache.reply(*model), Dispatcher::successReply(TaskViews(*model).tasksJson()));
        EXPECT_EQ(cache.projectsPieces(model, Dispatcher::sortedSuccessPrefix, Dispatcher::sortedSuccessSuffix).join(), projects);
        EXPECT_TRUE(projects.contains("Linked next")) << "a next action from another file";
        // The compact form holds the task objects' members, kept per file as the whole rows are.
        const QJsonArray tasks = TaskViews(*model).tasks();
        EXPECT_EQ(compactData(cache.compactPieces(model, CompactTaskRows::fieldsOf(QJsonArray::fromStringList(compactFieldNames)))),
                  compactFromObjects(tasks, compactFieldNames));
        const QStringList some{"title", "project", "task_id", "properties.FOCUS", "properties.DESCRIPTION",
                               "properties.RECUR", "properties.RECUR_FROM", "properties.ID", "properties.NONE"};
        EXPECT_EQ(compactData(cache.compactPieces(model, CompactTaskRows::fieldsOf(QJsonArray::fromStringList(some)))),
                  compactFromObjects(tasks, some));
        // The projects list in the same form holds the project headings only.
        const QJsonArray projectRows = TaskViews(*model).projects();
        ASSERT_FALSE(projectRows.isEmpty());
        EXPECT_EQ(compactData(cache.compactPieces(model, CompactTaskRows::fieldsOf(QJsonArray::fromStringList(some)), true)),
                  compactFromObjects(projectRows, some));
    };
    auto rewrite = [&](const QString &rel, const QByteArray &from, const QByteArray &to) {
        home.writeFile("GTD/" + rel, home.readFile("GTD/" + rel).replace(from, to));
        store.reloadFile(root + '/' + rel);
    };
    expectFresh("first");
    expectFresh("unchanged");
    rewrite(QStringLiteral("Areas/Work/a.org"), "Launch", "Lift-off");       // b.org's linked task shows the new name
    expectFresh("project renamed in another file");
    rewrite(QStringLiteral("Areas/Work/a.org"), "** NEXT Draft\n", "** NEXT Draft\n* TODO Copy\n:PROPERTIES:\n:ID: t-linked\n:END:\n");
    expectFresh("an earlier file takes the id");                             // b.org's task becomes t-linked~2
    settings.areas.last().name = QStringLiteral("Day job");
    store.setSettings(settings);
    store.scanAll();
    expectFresh("area renamed");
    rewrite(QStringLiteral("Projects/b.org"), "Alone", "On its own");
    expectFresh("own file edited");
    rewrite(QStringLiteral("Projects/b.org"), "* NEXT Linked next", "* NEXT Linked next, now longer");
    expectFresh("a next action in another file edited");
    rewrite(QStringLiteral("Areas/Work/a.org"), "** NEXT Draft\n", "** NEXT Draft\n** NEXT Second\n");
    expectFresh("a next action added before the rows of another file");
}

// The compact form's whole drawer and the project counts and health are the
// objects' members; the counts read other files, so they follow a change of a
// member elsewhere instead of being kept with the project's own file. With
// an area, the compact rows are those of the area's whole rows.
TEST(TaskViewsTest, CompactProjectCountsFollowTheirMembersAndAnAreaKeepsItsRows)
{
    TempHome home;
    const QString root = home.filePath(QStringLiteral("GTD"));
    home.writeFile(QStringLiteral("GTD/Areas/Work/a.org"),
                   "* PROJECT Launch [0/1]\n:PROPERTIES:\n:ID: p-launch\n:FOCUS: yes\n:END:\n** NEXT Draft\n"
                   "** WAITING Quote\n* PROJECT Quiet\n:PROPERTIES:\n:ID: p-quiet\n:END:\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"),
                   "* TODO Linked\n:PROPERTIES:\n:ID: t-linked\n:PROJECT: p-launch\n:END:\n"
                   "* TODO Water plants\nSCHEDULED: <2030-01-03 Thu +2w>\n"
                   "* PROJECT Elsewhere\n:PROPERTIES:\n:ID: p-else\n:END:\n** NEXT Dig\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), root});
    settings.areas.append(AreaConfig{QStringLiteral("work"), QStringLiteral("Work")});
    settings.areas.last().dir = QStringLiteral("Areas/Work");
    GtdStore store(settings);
    store.scanAll();
    TaskRowsCache cache;
    const QStringList fields{"task_id", "title", "properties", "task_count", "next_count", "waiting_count", "health"};
    const auto columns = CompactTaskRows::fieldsOf(QJsonArray::fromStringList(fields));
    auto whole = [](const QByteArray &reply) { return QJsonDocument::fromJson(reply).object().value("data").toArray(); };
    auto expectCurrent = [&](const char *step) {
        SCOPED_TRACE(step);
        const auto model = store.model();
        const TaskViews views(*model);
        EXPECT_EQ(compactData(cache.compactPieces(model, columns)), compactFromObjects(views.tasks(), fields));
        EXPECT_EQ(compactData(cache.compactPieces(model, columns, true)), compactFromObjects(views.projects(), fields));
        const AreaRows area(*model, QStringLiteral("work"));
        for (const bool projects : {false, true}) {
            const QByteArray reply = area.compactReply(CompactTaskRows(*model, columns, projects),
                                                       CompactTaskRows::fieldsJson(columns), projects);
            const QJsonArray rows = whole(projects ? area.projectsReply(views) : area.tasksReply(views));
            EXPECT_FALSE(rows.isEmpty());
            EXPECT_EQ(QJsonDocument::fromJson(reply).object().value("data").toObject(), compactFromObjects(rows, fields));
        }
    };
    expectCurrent("first");
    home.writeFile("GTD/Projects/b.org", home.readFile("GTD/Projects/b.org").replace("* TODO Linked", "* NEXT Linked"));
    store.reloadFile(root + "/Projects/b.org");
    expectCurrent("a member in another file became a next action");
    const QJsonArray projects =
        compactData(cache.compactPieces(store.model(), columns, true)).value("rows").toArray();
    ASSERT_FALSE(projects.isEmpty());
    EXPECT_EQ(projects.at(0).toArray().at(4).toInt(), 2) << "Launch's next actions: its own and the linked one";
}

// Texts are escaped exactly as QJsonDocument escapes them, and an object of
// texts has QJsonObject's key order (UTF-16 code units, where a character
// beyond the first plane sorts before U+E000) and keeps the last of a
// repeated key.
TEST(TaskViewsTest, JsonTextWritesTheBytesOfQJsonDocument)
{
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    const QString cases[] = {
        QString(), QStringLiteral("plain"), controls, QStringLiteral("\"quoted\" back\\slash /slash \x7f"),
        QStringLiteral("æøå € ✓ \u2028 \uFFFE \uFFFF"), QStringLiteral("😀 𝄞 emoji"),
        QString(QChar(0xD83D)), QString(QChar(0xD83D)) + QLatin1Char('a'), QString(QChar(0xDE00)) + QLatin1Char('b'),
    };
    for (const QString &text : cases) {
        QByteArray mine;
        JsonText::string(mine, text);
        EXPECT_EQ(mine, QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1)) << text.toStdString();
    }
    const QList<QPair<QString, QString>> members = {
        {QStringLiteral("b"), QStringLiteral("1")},   {QStringLiteral("a"), QStringLiteral("first")},
        {QStringLiteral("B"), QStringLiteral("2")},   {QStringLiteral("\uE000"), QStringLiteral("private")},
        {QStringLiteral("😀"), QStringLiteral("emoji")}, {QStringLiteral("é"), QStringLiteral("3")},
        {QString(), QStringLiteral("empty key")},     {QStringLiteral("a"), QStringLiteral("last")},
        {QStringLiteral("a_b"), QString()},           {QStringLiteral("ab"), QStringLiteral("\n")},
    };
    QJsonObject object;
    for (const auto &m : members)
        object.insert(m.first, m.second);
    QByteArray mine;
    JsonText::stringObject(mine, members);
    EXPECT_EQ(mine, QJsonDocument(object).toJson(QJsonDocument::Compact));
    mine.clear();
    JsonText::stringObject(mine, {});
    EXPECT_EQ(mine, QByteArray("{}"));
    // A large drawer (sorted another way), keys repeated far apart.
    QList<QPair<QString, QString>> many;
    QJsonObject manyObject;
    for (int i = 0; i < 60; ++i) {
        const QString key = QStringLiteral("K%1").arg((i * 37) % 45);
        many.append({key, QString::number(i)});
        manyObject.insert(key, QString::number(i));
    }
    mine.clear();
    JsonText::stringObject(mine, many);
    EXPECT_EQ(mine, QJsonDocument(manyObject).toJson(QJsonDocument::Compact));
}

// Task and project rows written directly have the bytes of their JSON
// objects over a tree with every member: descriptions, flags, repeated and
// unicode property keys, control characters, quotes, missing and empty
// values, dates with and without time, repeaters, nested and linked
// projects, a mirrored list, and the index's property column likewise.
TEST(TaskViewsTest, WrittenRowsHaveTheBytesOfTheirJsonObjects)
{
    TempHome home;
    const QString root = home.filePath(QStringLiteral("GTD"));
    home.writeFile(QStringLiteral("GTD/Inbox.org"),
                   "* TODO Inbox \"quoted\" back\\slash\n* Plain note with \xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/launch.org"),
                   "#+FILETAGS: :filetag:\n"
                   "* PROJECT Launch [1/3] :proj:\n"
                   ":PROPERTIES:\n:ID: p-launch\n:FOCUS: yes\n:EVERGREEN: true\n:HORIZON: 2\n"
                   ":DESCRIPTION: First line\\nSecond \"line\"\n:Effort: 1:00\n:Effort: 2:00\n"
                   ":\xc3\x86\xc3\x98\xc3\x85: dansk\n:\xce\xa9mega: greek\n:\xf0\x9f\x98\x80: emoji\n:\xee\x80\x80: private\n"
                   ":empty:\n:CREATED: [2026-03-05 Thu 10:00]\n:END:\n"
                   "Body with \x01 and \x1f controls, a \"quote\", a back\\slash\tand a tab\nand a second line.\n"
                   "** NEXT [#A] Draft \"notes\" :work:call:\n"
                   "SCHEDULED: <2026-03-06 Fri 09:30 +1w> DEADLINE: <2026-03-10 Tue>\n"
                   ":PROPERTIES:\n:ID: t-draft\n:WAITING_FOR: Ann\n:LINKS: https://example.com/?a=1&b=\"2\"\n"
                   ":OUTCOME: Shipped\n:description: lower-case one\n:ongoing: on\n:END:\n"
                   "** DONE Old step\nCLOSED: [2026-03-01 Sun 08:00]\n"
                   "** WAITING Reply\n"
                   "** NEXT Second next\nDEADLINE: <2026-03-12 Thu .+2d>\n"
                   "** PROJECT Sub project\n*** TODO Sub task\n"
                   "* TODO Loose in area\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"),
                   "* TODO Linked\n:PROPERTIES:\n:PROJECT: p-launch\n:RECUR: weekly\n:END:\n"
                   "* SOMEDAY Someday\n* CANCELLED Dropped\n"
                   "* PROJECT Empty project\n:PROPERTIES:\n:HORIZON: x\n:END:\n");
    home.writeFile(QStringLiteral("GTD/Reminders/Errands.org"), "* PROJECT Errands\n** TODO Buy milk\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), root});
    settings.areas.append(AreaConfig{QStringLiteral("work"), QStringLiteral("Work \"A\"")});
    settings.areas.last().dir = QStringLiteral("Areas/Work");
    GtdStore store(settings);
    store.scanAll();
    const auto model = store.model();
    const TaskViews views(*model, QDateTime(QDate(2026, 3, 8), QTime(12, 0), QTimeZone::utc()));
    int projects = 0;
    model->forEach([&](GtdModel::Ref ref) {
        SCOPED_TRACE(model->entry(ref).title.toStdString());
        QByteArray row;
        views.writeTask(row, ref);
        EXPECT_EQ(row, QJsonDocument(views.task(ref)).toJson(QJsonDocument::Compact));
        if (!model->entry(ref).isProject)
            return;
        ++projects;
        row.clear();
        views.writeProject(row, ref);
        EXPECT_EQ(row, QJsonDocument(views.project(ref)).toJson(QJsonDocument::Compact));
    });
    EXPECT_EQ(projects, 4);
    const QByteArray tasks = views.tasksJson();
    EXPECT_EQ(tasks, QJsonDocument(views.tasks()).toJson(QJsonDocument::Compact));
    // The fixture reaches what it is meant to.
    for (const char *expected : {"\"description\":", "\\u0001", "\\t", "\\\"quote\\\"", "\"RECUR_FROM\":\"completion\"",
                                 "\xf0\x9f\x98\x80", "\"Effort\":\"2:00\"", "\"reminder\":true", "\"scheduled_has_time\":true"})
        EXPECT_TRUE(tasks.contains(expected)) << expected;
    const QByteArray projectsReply = views.projectsJson();
    for (const char *expected : {"\"horizon\":2", "\"horizon\":null", "\"health\":\"\"", "\"next_actions\":[{"})
        EXPECT_TRUE(projectsReply.contains(expected)) << expected;

    const QString dbPath = home.filePath(QStringLiteral("index.db"));
    IndexWriter writer(dbPath);
    writer.rebuild(*model);
    SQLite::Database db(dbPath.toStdString());
    SQLite::Statement rows(db, "SELECT task_id, properties, scheduled, deadline, created_at, closed, updated_at FROM tasks");
    int checked = 0;
    while (rows.executeStep()) {
        const auto ref = model->find(QString::fromStdString(rows.getColumn(0).getString()));
        ASSERT_TRUE(ref);
        const TaskEntry &e = model->entry(*ref);
        SCOPED_TRACE(e.title.toStdString());
        QJsonObject props;
        for (const auto &p : e.properties)
            props.insert(p.first, p.second);
        EXPECT_EQ(QByteArray::fromStdString(rows.getColumn(1).getString()), QJsonDocument(props).toJson(QJsonDocument::Compact));
        const QString dates[] = {DateText::indexText(e.scheduled), DateText::indexText(e.deadline), DateText::indexText(e.created),
                                 DateText::indexText(e.closed),
                                 DateText::indexText(e.updatedAt.isValid() ? e.updatedAt : model->file(ref->file).modified)};
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(QString::fromStdString(rows.getColumn(2 + c).getString()), dates[c]) << c;
        ++checked;
    }
    EXPECT_EQ(checked, model->taskCount());
}

namespace {

// `gtd metrics` as an entry-by-entry count over the whole model: what the
// per-file sums must give on any day.
QJsonObject countedEntryByEntry(const GtdModel &model, const QDate &today)
{
    QHash<QString, qint64> n;
    for (const char *key : {"inbox", "next", "waiting", "someday", "scheduled", "projects", "overdue", "due_today",
                            "due_soon", "focus", "total", "done", "todo", "cancelled", "recurring", "reminders"})
        n[QString::fromLatin1(key)] = 0;
    model.forEach([&](GtdModel::Ref ref) {
        const TaskEntry &e = model.entry(ref);
        const FileSnapshot &f = model.file(ref.file);
        if (f.isInbox && e.isOpen() && !e.isProject)
            ++n["inbox"];
        if (e.isOpen() && e.isFocus)
            ++n["focus"];
        if (f.isMirror) {
            n["reminders"] += e.isOpen() && !e.isProject;
            return;
        }
        for (const char *state : {"NEXT", "WAITING", "SOMEDAY", "TODO", "CANCELLED", "DONE"})
            if (e.state == QLatin1String(state))
                ++n[QString::fromLatin1(state).toLower()];
        n["projects"] += e.isProject;
        n["recurring"] += e.recurring;
        if (!e.isOpen())
            return;
        if (!e.isProject) {
            ++n["total"];
            n["scheduled"] += e.scheduled.isValid() && e.scheduled.date() > today;
        }
        if (e.deadline.isValid()) {
            const QDate d = e.deadline.date();
            n[d < today ? "overdue" : d == today ? "due_today" : d <= today.addDays(7) ? "due_soon" : "later"] += 1;
        }
    });
    n.remove(QStringLiteral("later"));
    QJsonObject out;
    for (auto it = n.cbegin(); it != n.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

// The metrics reply is summed from counts each file keeps from its load: after
// one-file edits, and on days before, at and after the dates in the files, it
// reads as a count of every entry of the model.
TEST(TaskViewsTest, MetricsSummedPerFileReadAsACountOfEveryEntry)
{
    TempHome home;
    const QString root = home.filePath(QStringLiteral("GTD"));
    home.writeFile(QStringLiteral("GTD/Inbox.org"),
                   "* TODO Loose\n* DONE Old\n* PROJECT Held in the inbox\n* NEXT Focused\n:PROPERTIES:\n:FOCUS: t\n:END:\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/a.org"),
                   "* PROJECT Launch\nDEADLINE: <2030-01-10 Thu>\n:PROPERTIES:\n:ID: p-launch\n:FOCUS: yes\n:END:\n"
                   "** NEXT Draft\nSCHEDULED: <2030-01-05 Sat> DEADLINE: <2030-01-05 Sat>\n"
                   "** WAITING Answer\nDEADLINE: <2030-01-01 Tue>\n"
                   "** SOMEDAY Maybe\nSCHEDULED: <2030-01-02 Wed +1w>\n"
                   "** CANCELLED Dropped\nDEADLINE: <2029-12-01 Sat>\n"
                   "** DONE Shipped\nCLOSED: [2029-12-30 Sun 10:00]\n");
    home.writeFile(QStringLiteral("GTD/Reminders/Phone.org"),
                   "* TODO Call back\nDEADLINE: <2030-01-01 Tue>\n* DONE Called\n* TODO Starred\n:PROPERTIES:\n:FOCUS: on\n:END:\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), root});
    GtdStore store(settings);
    store.scanAll();

    const QList<QPair<QString, QByteArray>> edits = {
        {{}, {}},
        // A state changes and a date moves in one file.
        {"Areas/Work/a.org", "* PROJECT Launch\nDEADLINE: <2030-01-03 Thu>\n:PROPERTIES:\n:ID: p-launch\n:END:\n"
                             "** TODO Draft\nSCHEDULED: <2030-01-08 Tue>\n** DONE Answer\nDEADLINE: <2030-01-01 Tue>\n"},
        // The inbox empties, then gains items.
        {"Inbox.org", ""},
        {"Inbox.org", "* TODO One\n* TODO Two\nDEADLINE: <2030-01-02 Wed>\n* CANCELLED Three\n"},
        // A reminder list is ticked off.
        {"Reminders/Phone.org", "* DONE Call back\n* DONE Called\n"},
    };
    QSet<QString> reached;
    for (const auto &[rel, bytes] : edits) {
        SCOPED_TRACE(rel.toStdString());
        if (!rel.isEmpty()) {
            home.writeFile(QStringLiteral("GTD/") + rel, bytes);
            store.reloadFile(root + QLatin1Char('/') + rel);
        }
        const auto model = store.model();
        for (const QDate &day : {QDate(2029, 12, 1), QDate(2030, 1, 1), QDate(2030, 1, 2), QDate(2030, 1, 3),
                                 QDate(2030, 1, 5), QDate(2030, 1, 10), QDate(2031, 1, 1)}) {
            SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
            QJsonObject summed = GtdSummaries(*model, QDateTime(day, QTime(9, 0))).metrics();
            summed.remove(QStringLiteral("updated_at"));
            EXPECT_EQ(summed, countedEntryByEntry(*model, day));
            for (auto it = summed.constBegin(); it != summed.constEnd(); ++it)
                if (it.value().toInteger() > 0)
                    reached.insert(it.key());
        }
    }
    // The fixture gives every count a value above zero somewhere.
    EXPECT_EQ(reached.size(), 16) << QStringList(reached.begin(), reached.end()).join(u',').toStdString();
}

// The projects view's titles reply joins, per project, the titles of the
// rows of the task list that name the project, in the list's order: members
// by outline and by :PROJECT:, across files; loose tasks and projects
// without members are left out.
TEST(TaskViewsTest, ProjectTaskTitlesJoinTheTaskListsTitlesPerProject)
{
    TempHome home;
    home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO Loose\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/a.org"),
                   "* PROJECT Launch\n:PROPERTIES:\n:ID: p-launch\n:END:\n** NEXT Draft\n** DONE Ship it\n"
                   "* PROJECT Empty\n:PROPERTIES:\n:ID: p-empty\n:END:\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"),
                   "* TODO Linked \"quoted\"\n:PROPERTIES:\n:PROJECT: p-launch\n:END:\n* TODO Names nothing\n"
                   ":PROPERTIES:\n:PROJECT: p-missing\n:END:\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath(QStringLiteral("GTD"))});
    GtdStore store(settings);
    store.scanAll();
    const auto model = store.model();

    QJsonObject fromRows;
    for (const QJsonValue &row : TaskViews(*model).tasks()) {
        const QString key = row.toObject().value("project_id").toString();
        if (key.isEmpty())
            continue;
        const QString title = row.toObject().value("title").toString();
        fromRows.insert(key, fromRows.contains(key) ? fromRows.value(key).toString() + u' ' + title : title);
    }
    EXPECT_EQ(ProjectTaskTitles::of(*model), fromRows);
    EXPECT_EQ(ProjectTaskTitles::of(*model),
              (QJsonObject{{"p-launch", "Draft Ship it Linked \"quoted\""}}));
}

// The compact task list takes a non-empty list of known member names, in any
// order; anything else is refused as a bad parameter, not answered in part.
TEST(TaskViewsTest, CompactFieldListsAreCheckedBeforeAnyRowIsWritten)
{
    struct Case {
        const char *name;
        QJsonValue fields;
        bool accepted;
    };
    const Case cases[] = {
        {"every member", QJsonArray::fromStringList(compactFieldNames), true},
        {"a few, in the caller's order", QJsonArray{"title", "task_id"}, true},
        {"empty list", QJsonArray{}, false},
        {"not a list", QJsonValue("title"), false},
        {"unknown member", QJsonArray{"title", "password"}, false},
        {"the properties object whole", QJsonArray{"properties"}, true},
        {"a project's counts and health", QJsonArray{"task_count", "next_count", "waiting_count", "health"}, true},
        {"a number among the names", QJsonArray{"title", 3}, false},
        {"case matters", QJsonArray{"Title"}, false},
        {"a property", QJsonArray{"properties.EVERGREEN", "id"}, true},
        {"a property without a name", QJsonArray{"properties."}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool accepted = true;
        try {
            const auto fields = CompactTaskRows::fieldsOf(c.fields);
            EXPECT_EQ(QJsonDocument::fromJson(CompactTaskRows::fieldsJson(fields)).array(), c.fields.toArray());
        } catch (const RequestError &error) {
            accepted = false;
            EXPECT_EQ(error.code(), QStringLiteral("invalid_param"));
        }
        EXPECT_EQ(accepted, c.accepted);
    }
}

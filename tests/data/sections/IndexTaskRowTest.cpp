#include "data/sections/DBTask.h"
#include "data/sections/IndexRowReader.h"
#include "data/TaskItem.h"
#include "data/sections/GTDTask.h"
#include "data/sections/TaskListSections.h"
#include "support/QtPrinters.h"
#include "support/TaskRowTable.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace {

using TaskRowTable::describe;
using TaskRowTable::utc;
using TaskRowTable::value;
using TaskRowTable::whole;

// Halvornd's index table `tasks`, and two rows of it: one with every column
// set to a value that is no default, one with every column that may be NULL
// null.
const char *const indexTable = R"sql(
CREATE TABLE tasks (
    task_id TEXT NOT NULL PRIMARY KEY, id TEXT, state TEXT NOT NULL, title TEXT NOT NULL, body TEXT,
    file TEXT NOT NULL, line INTEGER NOT NULL, level INTEGER NOT NULL, project TEXT, area TEXT,
    project_id TEXT, area_id TEXT, parent_task_id TEXT, scheduled TEXT, deadline TEXT, created_at TEXT,
    updated_at TEXT, closed_at TEXT, closed TEXT, reviewed_at TEXT, archived_at TEXT,
    added_to_project_at TEXT, indexed_at TEXT, recurring INTEGER NOT NULL DEFAULT 0, frequency TEXT,
    properties TEXT, is_done INTEGER NOT NULL DEFAULT 0);
)sql";
const char *const fullIndexRow = R"sql(
INSERT INTO tasks VALUES ('task-7', 'id-7', 'WAITING', 'Call the printer', 'Body text', '/gtd/Areas/Work.org', 42, 3,
    'Launch', 'Work', 'project-3', 'area-2', 'parent-1', '2031-02-03T04:05:06Z', '2031-03-04T05:06:07+02:00',
    '2030-01-02T03:04:05Z', '2030-05-06T07:08:09Z', '2031-04-05T06:07:08Z', NULL, '2031-06-07T08:09:10Z',
    '2031-07-08T09:10:11Z', '2031-08-09T10:11:12Z', '2031-09-10T11:12:13Z', 1, 'weekly', '{"FOCUS":"t"}', 0);
)sql";
const char *const nullIndexRow = R"sql(
INSERT INTO tasks (task_id, state, title, file, line, level) VALUES ('', 'TODO', '', '', 0, 1);
)sql";

template<typename Record>
struct IndexField {
    const char *name;
    std::function<QVariant(const Record &)> read;
    QVariant full;
    std::optional<QVariant> nulls; // none: a fresh record id
};

template<typename Record>
void expectIndexFields(const Record &full, const Record &nulls, const Record &nullsAgain,
                       const std::vector<IndexField<Record>> &fields)
{
    for (const IndexField<Record> &field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_TRUE(field.read(full) == field.full)
            << describe(field.read(full)) << ", expected " << describe(field.full);
        if (field.nulls) {
            EXPECT_TRUE(field.read(nulls) == *field.nulls)
                << describe(field.read(nulls)) << ", expected " << describe(*field.nulls);
        } else {
            EXPECT_NE(field.read(nulls), field.read(nullsAgain));
        }
    }
}

class IndexTaskRow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(indexTable);
        db.exec(fullIndexRow);
        db.exec(nullIndexRow);
        SQLite::Statement rows(db, "SELECT * FROM tasks ORDER BY line DESC");
        while (rows.executeStep())
            read.push_back(DBTask::fromRow(rows));
        ASSERT_EQ(read.size(), 2u);
    }
    SQLite::Database db{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    std::vector<DBTask> read;
};

template<typename T>
bool isSet(const std::optional<T> &member)
{
    return member.has_value();
}

bool isSet(const QStringList &member)
{
    return !member.isEmpty();
}

// The index reader fills every member the row lists with a column from a
// row with every column set, and no other member; a NULL column leaves its
// member unset.
TEST_F(IndexTaskRow, TheReaderFillsEveryMemberWithAColumn)
{
    SQLite::Statement rows(db, "SELECT * FROM tasks ORDER BY line DESC");
    ASSERT_TRUE(rows.executeStep());
    const TaskRow full = IndexRowReader::read(rows);
    ASSERT_TRUE(rows.executeStep());
    const TaskRow nulls = IndexRowReader::read(rows);
    QStringList setFromFull, setFromNulls;
    const auto note = [&](const char *column, bool fromFull, bool fromNulls) {
        EXPECT_TRUE(column || !fromFull);
        if (column && fromFull)
            setFromFull.append(QString::fromLatin1(column));
        if (column && fromNulls)
            setFromNulls.append(QString::fromLatin1(column));
    };
    std::apply([&](auto... m) { (note(m.column, isSet(full.*(m.field)), isSet(nulls.*(m.field))), ...); },
               TaskRow::members());
    EXPECT_EQ(setFromFull, TaskRow::columns());
    EXPECT_EQ(setFromNulls, (QStringList{"task_id", "title", "state", "file", "line", "recurring", "level"}));
    EXPECT_EQ(qsizetype(TaskRow::columnCount()), TaskRow::columns().size());
}

// A row of the index read as DBTask carries every column, and nothing for a
// NULL one.
TEST_F(IndexTaskRow, DBTaskCarriesEveryColumn)
{
    using F = IndexField<DBTask>;
    using T = DBTask;
    const std::vector<F> fields{
        F{"taskId", [](const T &t) { return QVariant(t.taskId); }, "task-7", QString()},
        F{"id", [](const T &t) { return value(t.id); }, "id-7", QVariant()},
        F{"state", [](const T &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        F{"title", [](const T &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"body", [](const T &t) { return value(t.body); }, "Body text", QVariant()},
        F{"file", [](const T &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const T &t) { return whole(t.line); }, whole(42), whole(0)},
        F{"level", [](const T &t) { return whole(t.level); }, whole(3), whole(1)},
        F{"project", [](const T &t) { return value(t.project); }, "Launch", QVariant()},
        F{"area", [](const T &t) { return value(t.area); }, "Work", QVariant()},
        F{"projectId", [](const T &t) { return value(t.projectId); }, "project-3", QVariant()},
        F{"areaId", [](const T &t) { return value(t.areaId); }, "area-2", QVariant()},
        F{"parentTaskId", [](const T &t) { return value(t.parentTaskId); }, "parent-1", QVariant()},
        F{"scheduled", [](const T &t) { return value(t.scheduled); }, "2031-02-03T04:05:06Z", QVariant()},
        F{"deadline", [](const T &t) { return value(t.deadline); }, "2031-03-04T05:06:07+02:00", QVariant()},
        F{"createdAt", [](const T &t) { return value(t.createdAt); }, "2030-01-02T03:04:05Z", QVariant()},
        F{"updatedAt", [](const T &t) { return value(t.updatedAt); }, "2030-05-06T07:08:09Z", QVariant()},
        F{"closedAt", [](const T &t) { return value(t.closedAt); }, "2031-04-05T06:07:08Z", QVariant()},
        F{"reviewedAt", [](const T &t) { return value(t.reviewedAt); }, "2031-06-07T08:09:10Z", QVariant()},
        F{"archivedAt", [](const T &t) { return value(t.archivedAt); }, "2031-07-08T09:10:11Z", QVariant()},
        F{"addedToProjectAt", [](const T &t) { return value(t.addedToProjectAt); }, "2031-08-09T10:11:12Z",
          QVariant()},
        F{"indexedAt", [](const T &t) { return value(t.indexedAt); }, "2031-09-10T11:12:13Z", QVariant()},
        F{"recurring", [](const T &t) { return whole(t.recurring); }, whole(1), whole(0)},
        F{"frequency", [](const T &t) { return value(t.frequency); }, "weekly", QVariant()},
        F{"properties", [](const T &t) { return value(t.properties); }, R"({"FOCUS":"t"})", QVariant()},
    };
    expectIndexFields<T>(read[0], read[1], read[1], fields);
    EXPECT_EQ(read[0].toJson().size(), 25);
}

// The fields of a task of the sections panel: what the full rows give, and
// the defaults of a row without the members. Only the index holds a review
// stamp.
std::vector<TaskRowTable::Field<GTDTask>> gtdTaskFields(const QVariant &reviewedAt)
{
    using F = TaskRowTable::Field<GTDTask>;
    using T = GTDTask;
    return {
        F{"taskId", [](const T &t) { return QVariant(t.taskId); }, "task-7", QString()},
        F{"title", [](const T &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"state", [](const T &t) { return QVariant(int(t.state)); }, int(TaskState::waiting), int(TaskState::todo)},
        F{"filePath", [](const T &t) { return QVariant(t.filePath); }, "/gtd/Areas/Work.org", QString()},
        F{"lineNumber", [](const T &t) { return QVariant(t.lineNumber); }, 42, 0},
        F{"deadline", [](const T &t) { return value(t.deadline); }, utc(2031, 3, 4, 3, 6, 7), QVariant()},
        F{"scheduled", [](const T &t) { return value(t.scheduled); }, utc(2031, 2, 3, 4, 5, 6), QVariant()},
        F{"tags", [](const T &t) { return QVariant(t.tags); }, QStringList{"phone", "errand"}, QStringList()},
        F{"project", [](const T &t) { return value(t.project); }, "Launch", QVariant()},
        F{"projectId", [](const T &t) { return value(t.projectId); }, "project-3", QVariant()},
        F{"areaId", [](const T &t) { return value(t.areaId); }, "area-2", QVariant()},
        F{"createdAt", [](const T &t) { return value(t.createdAt); }, utc(2030, 1, 2, 3, 4, 5), QVariant()},
        F{"updatedAt", [](const T &t) { return value(t.updatedAt); }, utc(2030, 5, 6, 7, 8, 9), QVariant()},
        F{"reviewedAt", [](const T &t) { return value(t.reviewedAt); }, reviewedAt, QVariant()},
    };
}

// A task of the sections panel built from an index row carries every field
// it holds, and its default for a NULL column; each record has a new id.
TEST_F(IndexTaskRow, GTDTaskCarriesEveryField)
{
    DBTask tagged = read[0];
    tagged.tags = QStringList{"phone", "errand"};
    const auto fields = gtdTaskFields(utc(2031, 6, 7, 8, 9, 10));
    std::vector<IndexField<GTDTask>> index;
    for (const auto &field : fields)
        index.push_back({field.name, field.read, field.carried, field.fallback});
    expectIndexFields<GTDTask>(GTDTask::fromRow(tagged), GTDTask::fromRow(read[1]), GTDTask::fromRow(read[1]), index);
    EXPECT_FALSE(GTDTask::fromRow(tagged).id.isNull());
    EXPECT_NE(GTDTask::fromRow(tagged).id, GTDTask::fromRow(tagged).id);
}

// The record `build` makes of the full index row after `change` (a
// statement on the table), or none when the table refuses the change.
template<typename Record>
std::optional<Record> fromChangedRow(const std::function<Record(const SQLite::Statement &)> &build,
                                     const std::string &change)
{
    SQLite::Database db{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    db.exec(indexTable);
    db.exec(fullIndexRow);
    try {
        db.exec(change);
    } catch (const SQLite::Exception &) {
        return std::nullopt;   // a NOT NULL column
    }
    SQLite::Statement row(db, "SELECT * FROM tasks");
    EXPECT_TRUE(row.executeStep());
    return build(row);
}

// The record built from an index row reads each column the row reader
// names, except the `ignored` ones, which it does not read: another value
// in the column, or NULL, changes a field of the table. A column added to
// the row reader fails here for every record until its table says whether
// the record carries it.
template<typename Record>
void expectColumnsCarried(const std::function<Record(const SQLite::Statement &)> &build,
                          const std::vector<TaskRowTable::Field<Record>> &fields, const QStringList &ignored)
{
    const std::optional<Record> full = fromChangedRow(build, "SELECT 1");
    ASSERT_TRUE(full);
    const QStringList columns = TaskRow::columns();
    for (const QString &column : ignored)
        EXPECT_TRUE(columns.contains(column)) << "not a column of the row: " << column.toStdString();
    for (const QString &column : columns) {
        SCOPED_TRACE(column.toStdString());
        const std::string name = column.toStdString();
        const std::optional<Record> changed = fromChangedRow(
            build, "UPDATE tasks SET " + name + " = CASE typeof(" + name + ") WHEN 'integer' THEN " + name
                       + " = 0 ELSE " + name + " || '9' END");
        const std::optional<Record> nulled = fromChangedRow(build, "UPDATE tasks SET " + name + " = NULL");
        ASSERT_TRUE(changed);
        bool read = false;
        for (const TaskRowTable::Field<Record> &field : fields) {
            const QVariant value = field.read(*full);
            read = read || !(field.read(*changed) == value) || (nulled && !(field.read(*nulled) == value));
        }
        if (ignored.contains(column))
            EXPECT_FALSE(read) << "read, but listed as not read";
        else
            EXPECT_TRUE(read) << "not carried into a field of the table, nor listed as not read";
    }
}

// Every column the row reader names is carried into DBTask, and every one
// the sections panel's task shows into GTDTask.
TEST_F(IndexTaskRow, EachRecordCarriesEveryColumnItDoesNotList)
{
    using F = TaskRowTable::Field<DBTask>;
    using T = DBTask;
    const std::vector<F> dbFields{
        F{"json", [](const T &t) { return QVariant(t.toJson()); }, QVariant(), QVariant()},
    };
    expectColumnsCarried<DBTask>([](const SQLite::Statement &row) { return DBTask::fromRow(row); }, dbFields, {});
    expectColumnsCarried<GTDTask>(
        [](const SQLite::Statement &row) { return GTDTask::fromRow(DBTask::fromRow(row)); },
        gtdTaskFields(QVariant()),
        QStringList{"id", "body", "area", "archived_at", "recurring", "level", "parent_task_id", "closed_at",
                    "added_to_project_at", "indexed_at", "frequency", "properties"});
}

// A task of the sections panel made from a task of halvornd's task list
// carries every field the list's record holds; a text the row lacks is none.
TEST(TaskListSectionRow, GTDTaskCarriesEveryField)
{
    TaskRowTable::expectCarried<GTDTask>(
        [](const QJsonObject &row) { return TaskListSections::record(TaskItem::fromJson(row)); },
        gtdTaskFields(QVariant()), QStringList{
            "id", "description", "links", "project_name", "area", "area_name", "waiting_for", "outcome", "body",
            "closed", "completed_at", "archived_at", "focus", "scheduled_has_time", "deadline_has_time", "is_done",
            "is_focus", "recurring"});
}

} // namespace

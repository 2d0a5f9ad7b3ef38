#include "halvornd/index/IndexWriter.h"
#include "halvornd/store/GtdStore.h"

#include "support/TempHome.h"

#include <QFile>
#include <QThreadPool>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every row of a query as text, columns joined; NULL shows as <null>.
std::vector<std::string> indexWriterTestRows(SQLite::Database &db, const char *sql)
{
    std::vector<std::string> out;
    SQLite::Statement query(db, sql);
    while (query.executeStep()) {
        std::string row;
        for (int c = 0; c < query.getColumnCount(); ++c)
            row += (query.getColumn(c).isNull() ? std::string("<null>") : query.getColumn(c).getString()) + "|";
        out.push_back(row);
    }
    return out;
}

const char *const indexWriterTestSchemaSql = "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name";
// Every column but indexed_at, the time the row was written.
const char *const indexWriterTestTasksSql =
    "SELECT task_id, id, state, title, body, file, line, level, project, area, project_id, area_id, parent_task_id, "
    "scheduled, deadline, created_at, updated_at, closed_at, closed, reviewed_at, archived_at, added_to_project_at, "
    "recurring, frequency, properties, workspace, priority, is_focus, content_hash FROM tasks ORDER BY task_id";
const char *const indexWriterTestTagsSql = "SELECT task_id, tag FROM task_tags ORDER BY task_id, tag";

// The model of the tree under the home's GTD folder.
std::shared_ptr<const GtdModel> indexWriterTestModel(const TempHome &home)
{
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath(QStringLiteral("GTD"))});
    GtdStore store(settings);
    store.scanAll();
    return store.model();
}

} // namespace

// A full rebuild drops the secondary indexes and builds them again after the
// rows: the schema, the rows and the indexes' use are those of a fresh
// index, also when a rebuild replaces an earlier one while a reader (as
// Tarsel keeps one) has the file open.
TEST(IndexWriterTest, ARebuildLeavesTheSchemaAndRowsOfAFreshIndex)
{
    TempHome home;
    home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO Inbox one :call:\n* Plain note\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/launch.org"),
                   "* PROJECT Launch [0/2] :proj:\n:PROPERTIES:\n:ID: p-launch\n:CREATED: [2026-03-05 Thu 10:00]\n:END:\n"
                   "** NEXT Draft :work:call:\nSCHEDULED: <2026-03-06 Fri 09:30 +1w> DEADLINE: <2026-03-10 Tue>\n"
                   "** DONE Old step\nCLOSED: [2026-03-01 Sun 08:00]\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"), "* TODO Linked\n:PROPERTIES:\n:PROJECT: p-launch\n:END:\n");
    const auto model = indexWriterTestModel(home);

    // A fresh index, its schema as created, before any rebuild.
    const std::string freshPath = home.filePath(QStringLiteral("fresh.db")).toStdString();
    IndexWriter fresh(QString::fromStdString(freshPath));
    SQLite::Database freshDb(freshPath, SQLite::OPEN_READONLY);
    const std::vector<std::string> createdSchema = indexWriterTestRows(freshDb, indexWriterTestSchemaSql);
    for (const char *name : {"idx_tasks_state", "idx_tasks_file", "idx_tasks_deadline", "idx_tasks_closed"}) {
        bool found = false;
        for (const std::string &row : createdSchema)
            found = found || row.find(std::string("|") + name + "|") != std::string::npos;
        EXPECT_TRUE(found) << name;
    }
    fresh.rebuild(*model);
    EXPECT_EQ(indexWriterTestRows(freshDb, indexWriterTestSchemaSql), createdSchema);
    const std::vector<std::string> rows = indexWriterTestRows(freshDb, indexWriterTestTasksSql);
    const std::vector<std::string> tags = indexWriterTestRows(freshDb, indexWriterTestTagsSql);
    EXPECT_EQ(rows.size(), size_t(model->taskCount()));
    EXPECT_EQ(tags.size(), 4u); // own tags only

    // Rebuilt over itself with a reader's statement prepared before.
    SQLite::Statement byFile(freshDb, "SELECT COUNT(*) FROM tasks WHERE file = ?");
    fresh.rebuild(*model);
    fresh.rebuild(*model);
    EXPECT_EQ(indexWriterTestRows(freshDb, indexWriterTestSchemaSql), createdSchema);
    EXPECT_EQ(indexWriterTestRows(freshDb, indexWriterTestTasksSql), rows);
    EXPECT_EQ(indexWriterTestRows(freshDb, indexWriterTestTagsSql), tags);
    byFile.bind(1, home.filePath(QStringLiteral("GTD/Areas/Work/launch.org")).toStdString());
    ASSERT_TRUE(byFile.executeStep());
    EXPECT_EQ(byFile.getColumn(0).getInt(), 3);
    // The lookups by file and by state go through their indexes again.
    const std::vector<std::string> plan = indexWriterTestRows(freshDb, "EXPLAIN QUERY PLAN SELECT task_id FROM tasks WHERE file = 'x'");
    ASSERT_FALSE(plan.empty());
    EXPECT_NE(plan.front().find("idx_tasks_file"), std::string::npos) << plan.front();
    EXPECT_EQ(freshDb.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// A start-up commits the rows first and builds the secondary indexes after:
// meanwhile every query answers the same rows. The indexes come with the
// next step the writer takes: buildOwedIndexes(), a change of files, or the
// writer's end.
TEST(IndexWriterTest, SecondaryIndexesLeftForLaterComeWithTheWritersNextStep)
{
    TempHome home;
    home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO One :call:\n* TODO Two\nDEADLINE: <2026-03-10 Tue>\n");
    home.writeFile(QStringLiteral("GTD/b.org"), "* DONE Three\nCLOSED: [2026-03-01 Sun 08:00]\n");
    const auto model = indexWriterTestModel(home);
    const char *const indexesSql = "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_tasks_%' ORDER BY name";
    const std::vector<std::string> all = {"idx_tasks_closed|", "idx_tasks_deadline|", "idx_tasks_file|", "idx_tasks_state|"};
    const char *const byStateSql = "SELECT task_id, file, deadline, closed FROM tasks WHERE state = 'TODO' ORDER BY task_id";

    enum class Next { Build, ChangeOfFiles, End };
    for (const Next next : {Next::Build, Next::ChangeOfFiles, Next::End}) {
        SCOPED_TRACE(int(next));
        const std::string path = home.filePath(QStringLiteral("index-%1.db").arg(int(next))).toStdString();
        auto writer = std::make_unique<IndexWriter>(QString::fromStdString(path));
        writer->rebuild(*model);
        SQLite::Database db(path, SQLite::OPEN_READONLY);
        const std::vector<std::string> byState = indexWriterTestRows(db, byStateSql);
        ASSERT_EQ(byState.size(), 2u);

        writer->rebuild(*model, IndexWriter::SecondaryIndexes::Later);
        EXPECT_TRUE(indexWriterTestRows(db, indexesSql).empty());
        EXPECT_EQ(indexWriterTestRows(db, byStateSql), byState);
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM tasks").getInt(), 3);

        switch (next) {
        case Next::Build:
            writer->buildOwedIndexes();
            writer->buildOwedIndexes(); // owed once
            break;
        case Next::ChangeOfFiles:
            writer->replaceFiles(*model, {home.filePath(QStringLiteral("GTD/b.org"))});
            break;
        case Next::End:
            writer.reset();
            break;
        }
        EXPECT_EQ(indexWriterTestRows(db, indexesSql), all);
        EXPECT_EQ(indexWriterTestRows(db, byStateSql), byState);
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    }
}

// A new index is made in 16 KiB pages; an index an earlier version made in
// the default size keeps it (changing it would take a VACUUM, which blocks
// readers) and is rebuilt in place like any other.
TEST(IndexWriterTest, ANewIndexTakesLargePagesAnExistingOneKeepsItsOwn)
{
    TempHome home;
    home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO One :call:\n* TODO Two\n");
    const auto model = indexWriterTestModel(home);

    const std::string freshPath = home.filePath(QStringLiteral("fresh.db")).toStdString();
    IndexWriter(QString::fromStdString(freshPath)).rebuild(*model);
    SQLite::Database fresh(freshPath, SQLite::OPEN_READONLY);
    EXPECT_EQ(fresh.execAndGet("PRAGMA page_size").getInt(), 16384);

    const std::string oldPath = home.filePath(QStringLiteral("old.db")).toStdString();
    {
        SQLite::Database old(oldPath, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec("PRAGMA page_size=4096");
        old.exec("PRAGMA journal_mode=WAL");
        old.exec("CREATE TABLE index_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    }
    IndexWriter(QString::fromStdString(oldPath)).rebuild(*model);
    SQLite::Database old(oldPath, SQLite::OPEN_READONLY);
    EXPECT_EQ(old.execAndGet("PRAGMA page_size").getInt(), 4096);
    EXPECT_EQ(old.execAndGet("SELECT COUNT(*) FROM tasks").getInt(), 2);
    EXPECT_EQ(old.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// Rows are prepared and inserted in slices of a few thousand: a tree of
// several slices gets every row once, with its own line and tags, also
// where two files hold the same id. With two pool threads, preparing
// reaches its limit of slices ahead of the insert and waits for it.
TEST(IndexWriterTest, ATreeOfSeveralSlicesGetsEveryRowOnce)
{
    TempHome home;
    const int perFile = 6000;
    for (const char *name : {"a", "b", "c"}) {
        QByteArray text;
        for (int i = 0; i < perFile; ++i)
            text += "* TODO Task " + QByteArray(name) + QByteArray::number(i) + " :t" + QByteArray::number(i % 3)
                    + ":\n:PROPERTIES:\n:ID: " + QByteArray(i == 7 ? "shared" : name) + "-" + QByteArray::number(i)
                    + "\n:END:\n";
        home.writeFile(QStringLiteral("GTD/%1.org").arg(QLatin1String(name)), text);
    }
    const auto model = indexWriterTestModel(home);
    ASSERT_EQ(model->taskCount(), 3 * perFile);

    const std::string path = home.filePath(QStringLiteral("index.db")).toStdString();
    IndexWriter writer(QString::fromStdString(path));
    const int poolThreads = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    writer.rebuild(*model);
    QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM tasks").getInt(), 3 * perFile);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM task_tags").getInt(), 3 * perFile);
    // "shared-7" stands in all three files: the later ones are reported as copies.
    EXPECT_EQ(indexWriterTestRows(db, "SELECT task_id, file FROM tasks WHERE task_id LIKE 'shared-7%' ORDER BY task_id").size(), 3u);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM tasks WHERE title = 'Task b2499' AND line = 4 * 2499 + 1").getInt(), 1);
    model->forEach([&](GtdModel::Ref ref) {
        if (ref.entry % 997 != 0)
            return;
        SQLite::Statement row(db, "SELECT title, line FROM tasks WHERE task_id = ?");
        row.bind(1, model->resolved(ref).taskId.toStdString());
        ASSERT_TRUE(row.executeStep());
        EXPECT_EQ(row.getColumn(0).getString(), model->entry(ref).title.toStdString());
        EXPECT_EQ(row.getColumn(1).getInt(), model->entry(ref).line);
    });

    // One file's rows again: the others stay as they were.
    writer.replaceFiles(*model, {home.filePath(QStringLiteral("GTD/b.org"))});
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM tasks").getInt(), 3 * perFile);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM task_tags").getInt(), 3 * perFile);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// is_done records whether an entry's keyword is done-type in its own file.
// An index written before the column existed gets it on opening, filled from
// the keywords that were done then, and a rebuild writes it for every row.
TEST(IndexWriterTest, DoneColumnFollowsEachFilesKeywordsAndIsAddedToAnOlderIndex)
{
    TempHome home;
    home.writeFile(QStringLiteral("GTD/a.org"),
                   "#+TODO: TODO | FINISHED\n* TODO Open\n* FINISHED Shipped\n");
    home.writeFile(QStringLiteral("GTD/b.org"), "#+SEQ_TODO: ONE TWO\n* ONE First\n* TWO Last\n");
    home.writeFile(QStringLiteral("GTD/c.org"), "* DONE Plain done\n* CANCELLED Dropped\n* NEXT Going\n");
    const auto model = indexWriterTestModel(home);
    const char *const doneSql = "SELECT title, is_done FROM tasks ORDER BY title";

    const std::string oldPath = home.filePath(QStringLiteral("old.db")).toStdString();
    IndexWriter(QString::fromStdString(oldPath)).rebuild(*model);
    {
        SQLite::Database old(oldPath, SQLite::OPEN_READWRITE);
        old.exec("ALTER TABLE tasks DROP COLUMN is_done");
        old.exec("DELETE FROM tasks");
        old.exec("INSERT INTO tasks (task_id, state, title, file, line, level) VALUES ('1', 'DONE', 'Was done', 'x', 1, 1), "
                 "('2', 'NEXT', 'Was open', 'x', 2, 1), ('3', 'CANCELLED', 'Was cancelled', 'x', 3, 1)");
    }
    {
        IndexWriter writer(QString::fromStdString(oldPath));
        SQLite::Database db(oldPath, SQLite::OPEN_READONLY);
        EXPECT_EQ(indexWriterTestRows(db, doneSql),
                  (std::vector<std::string>{"Was cancelled|1|", "Was done|1|", "Was open|0|"}));
    }

    const std::string path = home.filePath(QStringLiteral("index.db")).toStdString();
    IndexWriter(QString::fromStdString(path)).rebuild(*model);
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    EXPECT_EQ(indexWriterTestRows(db, doneSql),
              (std::vector<std::string>{"Dropped|1|", "First|0|", "Going|0|", "Last|1|", "Open|0|", "Plain done|1|",
                                        "Shipped|1|"}));
}

namespace {

// The rows only one of two lists holds, each marked with its side; empty
// when they hold the same.
std::string indexWriterTestDifference(const std::vector<std::string> &kept, const std::vector<std::string> &fresh)
{
    std::vector<std::string> onlyKept, onlyFresh;
    std::ranges::set_difference(kept, fresh, std::back_inserter(onlyKept));
    std::ranges::set_difference(fresh, kept, std::back_inserter(onlyFresh));
    std::string out;
    for (const std::string &row : onlyKept)
        out += "kept only: " + row + "\n";
    for (const std::string &row : onlyFresh)
        out += "fresh only: " + row + "\n";
    return out;
}

} // namespace

// A change of files writes only the rows that differ from what the index
// holds: renaming one heading of a long chain writes its row alone, wherever
// it lies, and every change leaves the rows and tags a full build of the
// same tree writes (indexed_at apart).
TEST(IndexWriterTest, AChangeWritesOnlyTheRowsThatDiffer)
{
    TempHome home;
    constexpr int depth = 300;
    QByteArray chain;
    for (int level = 1; level <= depth; ++level)
        chain += QByteArray(level, '*') + " TODO h" + QByteArray::number(level) + (level % 7 == 0 ? " :seven:" : "")
                 + "\n:PROPERTIES:\n:ID: d" + QByteArray::number(level) + "\n:END:\n";
    home.writeFile(QStringLiteral("GTD/deep.org"), chain);
    home.writeFile(QStringLiteral("GTD/Projects/launch.org"),
                   "* PROJECT Launch [0/1]\n:PROPERTIES:\n:ID: p-launch\n:END:\n** NEXT Draft :work:\n");
    home.writeFile(QStringLiteral("GTD/linked.org"), "* TODO Linked\n:PROPERTIES:\n:PROJECT: p-launch\n:END:\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath(QStringLiteral("GTD"))});
    GtdStore store(settings);
    store.scanAll();
    const std::string path = home.filePath(QStringLiteral("index.db")).toStdString();
    IndexWriter writer(QString::fromStdString(path));
    writer.rebuild(*store.model());
    SQLite::Database db(path, SQLite::OPEN_READONLY);

    struct Case
    {
        const char *name;
        const char *file;
        QByteArray from;
        QByteArray to;
        qint64 rows; // rows written (inserted or deleted)
    };
    const QByteArray deepest = QByteArray(depth, '*') + " TODO h" + QByteArray::number(depth) + '\n';
    const Case cases[] = {
        {"the deepest title", "deep.org", deepest, QByteArray(depth, '*') + " TODO deepest\n", 1},
        {"the topmost title", "deep.org", "* TODO h1\n", "* TODO top\n", 1},
        {"a tag of its own", "deep.org", "** TODO h2\n", "** TODO h2 :two:\n", 1},
        {"a tag taken off", "deep.org", " TODO h7 :seven:\n", " TODO h7\n", 1},
        {"a state in the middle", "deep.org", QByteArray(150, '*') + " TODO h150\n", QByteArray(150, '*') + " DONE h150\n", 1},
        {"the deepest heading removed", "deep.org", QByteArray(depth, '*') + " TODO deepest\n:PROPERTIES:\n:ID: d300\n:END:\n", "", 1},
        // The linked entry's row names the project's title: it is written too.
        {"a project renamed", "Projects/launch.org", "* PROJECT Launch [0/1]", "* PROJECT Liftoff [0/1]", 3},
        // Every line below moves: every row there is written, as it must be.
        {"a line at the top", "deep.org", "* TODO top\n", "#+TITLE: Deep\n* TODO top\n", depth - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = home.filePath(QStringLiteral("GTD/") + QLatin1String(c.file));
        QByteArray bytes = home.readFile(QStringLiteral("GTD/") + QLatin1String(c.file));
        ASSERT_EQ(bytes.count(c.from), 1);
        bytes.replace(c.from, c.to);
        ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/") + QLatin1String(c.file), bytes));
        store.reloadFile(file);
        const auto model = store.model();
        const qint64 before = writer.rowsWritten();
        writer.replaceFiles(*model, QStringList{file} + model->filesDependingOn({file}));
        EXPECT_EQ(writer.rowsWritten() - before, c.rows);

        const std::string freshPath = home.filePath(QStringLiteral("fresh.db")).toStdString();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(QString::fromStdString(freshPath) + QLatin1String(suffix));
        IndexWriter(QString::fromStdString(freshPath)).rebuild(*model);
        SQLite::Database fresh(freshPath, SQLite::OPEN_READONLY);
        for (const char *sql : {indexWriterTestTasksSql, indexWriterTestTagsSql})
            EXPECT_EQ(indexWriterTestDifference(indexWriterTestRows(db, sql), indexWriterTestRows(fresh, sql)), "");
    }
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

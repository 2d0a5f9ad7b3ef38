#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QList>

class GtdModel;

// The rows of the index: the statements that write them, and the insert of
// the rows of a set of files.
class IndexRows
{
public:
    // The writer's statements. The inserts are bound through SQLite's own calls:
    // every text column then points into its file's prepared bytes, nothing is
    // copied per column.
    struct Statements
    {
        sqlite3 *db;
        sqlite3_stmt *insertTask = nullptr;
        sqlite3_stmt *insertTag = nullptr;
        SQLite::Statement deleteTasksOfFile;
        SQLite::Statement deleteTagsOfFile;

        explicit Statements(SQLite::Database &database)
            : db(database.getHandle())
            , deleteTasksOfFile(database, "DELETE FROM tasks WHERE file = ?")
            , deleteTagsOfFile(database, "DELETE FROM task_tags WHERE task_id IN (SELECT task_id FROM tasks WHERE file = ?)")
        {
            insertTask = prepare("INSERT OR REPLACE INTO tasks (task_id, id, state, title, body, file, line, level, project, area, "
                                 "project_id, area_id, parent_task_id, scheduled, deadline, created_at, updated_at, closed_at, closed, "
                                 "reviewed_at, archived_at, added_to_project_at, indexed_at, recurring, frequency, properties, "
                                 "workspace, priority, is_focus, content_hash, is_done) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,NULL,?,?,?,?,?,?,?,?,?,?)");
            try {
                insertTag = prepare("INSERT OR IGNORE INTO task_tags (task_id, tag) VALUES (?, ?)");
            } catch (...) {
                sqlite3_finalize(insertTask);
                throw;
            }
        }
        ~Statements()
        {
            sqlite3_finalize(insertTask);
            sqlite3_finalize(insertTag);
        }
        Statements(const Statements &) = delete;
        Statements &operator=(const Statements &) = delete;

        sqlite3_stmt *prepare(const char *sql) const
        {
            sqlite3_stmt *statement = nullptr;
            const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            if (rc != SQLITE_OK)
                throw SQLite::Exception(db, rc);
            return statement;
        }
        void step(sqlite3_stmt *statement) const
        {
            const int rc = sqlite3_step(statement);
            sqlite3_reset(statement);
            if (rc != SQLITE_DONE)
                throw SQLite::Exception(db, rc);
        }
    };


    // Inserts the rows of the model's files `fileIndexes` (the caller has
    // removed their old rows), in task_id order.
    static void insert(const Statements &statements, const GtdModel &model, const QList<int> &fileIndexes);
};

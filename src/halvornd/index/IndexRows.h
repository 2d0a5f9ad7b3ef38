#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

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
        SQLite::Statement deleteTask;
        SQLite::Statement deleteTagsOfTask;
        // Rows of tasks inserted or deleted through these statements.
        mutable qint64 rowsWritten = 0;

        explicit Statements(SQLite::Database &database)
            : db(database.getHandle())
            , deleteTasksOfFile(database, "DELETE FROM tasks WHERE file = ?")
            , deleteTagsOfFile(database, "DELETE FROM task_tags WHERE task_id IN (SELECT task_id FROM tasks WHERE file = ?)")
            , deleteTask(database, "DELETE FROM tasks WHERE task_id = ?")
            , deleteTagsOfTask(database, "DELETE FROM task_tags WHERE task_id = ?")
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


    // What the index holds of each row written so far, by task_id: a digest
    // of every column but indexed_at (the time the row was written) and
    // tags, and the row's file. Known from a full build on, so that a
    // change of one file writes only the rows that differ.
    class Written
    {
    public:
        struct Digest
        {
            quint64 first = 0;
            quint64 second = 0;
            bool operator==(const Digest &) const = default;
        };
        struct Row
        {
            Digest digest;
            QByteArray file;
        };
        // What one update changes: rows written (with their digest) and
        // rows removed, applied once its transaction is committed.
        struct Change
        {
            QByteArray taskId;
            std::optional<Row> row; // none: removed
        };

        void clear();
        const Row *row(const QByteArray &taskId) const;
        // The task_ids of the rows of a file.
        QList<QByteArray> idsOf(const QByteArray &file) const;
        void apply(const std::vector<Change> &changes);

    private:
        QHash<QByteArray, Row> m_byId;
        QHash<QByteArray, QSet<QByteArray>> m_idsOfFile;
    };

    // Inserts the rows of the model's files `fileIndexes` (the caller has
    // removed their old rows), in task_id order; with `written`, records
    // each row there (as its changes, to apply once committed).
    static void insert(const Statements &statements, const GtdModel &model, const QList<int> &fileIndexes,
                       std::vector<Written::Change> *written = nullptr);
    // Brings the rows of the files `paths` (with `fileIndexes`, those the
    // model still has) to what a fresh insert would write: rows that differ
    // from `written` are written again, rows of those files the model no
    // longer has are removed. Returns the changes to apply to `written` once
    // committed.
    static std::vector<Written::Change> update(Statements &statements, const GtdModel &model, const QStringList &paths,
                                               const QList<int> &fileIndexes, const Written &written);
};

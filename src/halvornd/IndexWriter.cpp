/*
 * Mirrors a GtdModel into an SQLite file with one row per task, a tag table and a small table of
 * metadata. The constructor opens the file, creates the schema and prepares the statements; after
 * that rebuild() replaces the whole content and replaceFiles() the rows of some files. Both feed
 * insertFile() within one transaction, so readers see the old state or the new one, and an
 * exception before the commit rolls back.
 */
#include "halvornd/IndexWriter.h"

#include "halvornd/DateText.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace {

// IF NOT EXISTS leaves the tables of an existing database as they are, so a column added here does
// not reach them. No foreign key ties task_tags to tasks; tags have to be deleted explicitly.
const char *const schemaSql = R"sql(
CREATE TABLE IF NOT EXISTS tasks (
    task_id             TEXT    NOT NULL PRIMARY KEY,
    id                  TEXT,
    state               TEXT    NOT NULL,
    title               TEXT    NOT NULL,
    body                TEXT,
    file                TEXT    NOT NULL,
    line                INTEGER NOT NULL,
    level               INTEGER NOT NULL,
    project             TEXT,
    area                TEXT,
    project_id          TEXT,
    area_id             TEXT,
    parent_task_id      TEXT,
    scheduled           TEXT,
    deadline            TEXT,
    created_at          TEXT,
    updated_at          TEXT,
    closed_at           TEXT,
    closed              TEXT,
    reviewed_at         TEXT,
    archived_at         TEXT,
    added_to_project_at TEXT,
    indexed_at          TEXT,
    recurring           INTEGER NOT NULL DEFAULT 0,
    frequency           TEXT,
    properties          TEXT,
    workspace           TEXT,
    priority            TEXT,
    is_focus            INTEGER NOT NULL DEFAULT 0,
    content_hash        TEXT
);
CREATE TABLE IF NOT EXISTS task_tags (
    task_id TEXT NOT NULL,
    tag     TEXT NOT NULL,
    PRIMARY KEY (task_id, tag)
);
CREATE INDEX IF NOT EXISTS idx_tasks_state    ON tasks(state);
CREATE INDEX IF NOT EXISTS idx_tasks_file     ON tasks(file);
CREATE INDEX IF NOT EXISTS idx_tasks_deadline ON tasks(deadline);
CREATE INDEX IF NOT EXISTS idx_tasks_closed   ON tasks(closed);
CREATE TABLE IF NOT EXISTS index_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

// Only a null string becomes NULL; an empty one is stored as empty text.
void bindText(SQLite::Statement &s, int index, const QString &value)
{
    if (value.isNull())
        s.bind(index); // NULL
    else
        s.bind(index, value.toStdString());
}

// Empty becomes NULL as well. NULL is bound explicitly because bindings survive reset(), and the
// previous row's value would otherwise be stored again.
void bindOptional(SQLite::Statement &s, int index, const QString &value)
{
    if (value.isEmpty())
        s.bind(index);
    else
        s.bind(index, value.toStdString());
}

} // namespace

// Statements compiled once and reused for each row; they must be finalized before the database
// closes.
struct IndexStatements
{
    SQLite::Statement insertTask;
    SQLite::Statement insertTag;
    SQLite::Statement deleteTasksOfFile;
    SQLite::Statement deleteTagsOfFile;

    // archived_at is a literal NULL and takes no parameter, so after it the parameters lag the
    // columns by one: added_to_project_at is column 22 but parameter 21. OR IGNORE reduces a tag
    // repeated on one entry to a single row.
    explicit IndexStatements(SQLite::Database &db)
        : insertTask(db, "INSERT OR REPLACE INTO tasks (task_id, id, state, title, body, file, line, level, project, area, "
                         "project_id, area_id, parent_task_id, scheduled, deadline, created_at, updated_at, closed_at, closed, "
                         "reviewed_at, archived_at, added_to_project_at, indexed_at, recurring, frequency, properties, "
                         "workspace, priority, is_focus, content_hash) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,NULL,?,?,?,?,?,?,?,?,?)")
        , insertTag(db, "INSERT OR IGNORE INTO task_tags (task_id, tag) VALUES (?, ?)")
        , deleteTasksOfFile(db, "DELETE FROM tasks WHERE file = ?")
        , deleteTagsOfFile(db, "DELETE FROM task_tags WHERE task_id IN (SELECT task_id FROM tasks WHERE file = ?)")
    {
    }
};

IndexWriter::IndexWriter(const QString &path)
{
    const bool existed = QFile::exists(path);
    // The mask makes SQLite create the file without access for group and others. It applies to the
    // whole process, so it is restored on the error path too.
    const mode_t old = ::umask(077);
    try {
        m_db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    } catch (...) {
        ::umask(old);
        throw;
    }
    ::umask(old);
    // A file that was already there keeps its mode.
    if (!existed)
        ::chmod(QFile::encodeName(path).constData(), 0600);
    // In WAL mode readers can go on reading while a transaction is written.
    m_db->exec("PRAGMA journal_mode=WAL");
    m_db->exec("PRAGMA synchronous=NORMAL");
    m_db->exec("PRAGMA foreign_keys=OFF");
    m_db->exec(schemaSql);
    m_db->exec("INSERT OR REPLACE INTO index_meta (key, value) VALUES ('schema_version', '1')");
    // Preparing needs the tables, so this has to follow the schema.
    m_stmts = std::make_unique<IndexStatements>(*m_db);
}

IndexWriter::~IndexWriter() = default;

// Expects the caller to hold a transaction and to have deleted the file's old rows. The binds
// follow the column list of insertTask in order, so a change to either needs the same change in
// the other.
void IndexWriter::insertFile(const GtdModel &model, int fileIndex, const QString &indexedAt)
{
    const FileSnapshot &f = model.file(fileIndex);
    const std::string file = f.path.toStdString();
    const QString workspace = model.settings().workspaces.value(f.workspace).id;
    SQLite::Statement &ins = m_stmts->insertTask;
    SQLite::Statement &tag = m_stmts->insertTag;
    for (int ei = 0; ei < f.entries.size(); ++ei) {
        const GtdModel::Ref ref{fileIndex, ei};
        const TaskEntry &e = f.entries.at(ei);
        const GtdModel::Resolved &r = model.resolved(ref);
        QString projectTitle, projectId;
        if (r.project.isValid()) {
            projectTitle = model.projectTitle(r.project);
            projectId = model.resolved(r.project).taskId;
        }
        // A property that occurs twice keeps its last value.
        QJsonObject props;
        for (const auto &p : e.properties)
            props.insert(p.first, p.second);
        const QString closed = DateText::indexText(e.closed);
        const std::string taskId = r.taskId.toStdString();
        int i = 1;
        ins.bind(i++, taskId);
        bindOptional(ins, i++, e.fileId);
        ins.bind(i++, e.state.toStdString());
        ins.bind(i++, e.title.toStdString());
        // A null body is stored as empty text, so the column is not NULL for rows written here.
        bindText(ins, i++, e.body.isNull() ? QString(QLatin1String("")) : e.body);
        ins.bind(i++, file);
        ins.bind(i++, e.line);
        ins.bind(i++, e.level);
        bindOptional(ins, i++, projectTitle);
        bindOptional(ins, i++, model.areaName(r.areaId));
        bindOptional(ins, i++, projectId);
        bindOptional(ins, i++, r.areaId);
        bindOptional(ins, i++, r.parentId);
        bindOptional(ins, i++, DateText::indexText(e.scheduled));
        bindOptional(ins, i++, DateText::indexText(e.deadline));
        bindOptional(ins, i++, DateText::indexText(e.created));
        // Without a valid update time of its own the entry takes the file's modification time.
        bindOptional(ins, i++, DateText::indexText(e.updatedAt.isValid() ? e.updatedAt : f.modified));
        bindOptional(ins, i++, closed);
        bindOptional(ins, i++, closed);
        bindOptional(ins, i++, DateText::indexText(e.lastReviewed));
        bindOptional(ins, i++, DateText::indexText(e.addedToProject));
        ins.bind(i++, indexedAt.toStdString());
        ins.bind(i++, e.recurring ? 1 : 0);
        bindOptional(ins, i++, e.recurring ? e.frequency : QString());
        ins.bind(i++, QJsonDocument(props).toJson(QJsonDocument::Compact).toStdString());
        bindOptional(ins, i++, workspace);
        bindOptional(ins, i++, e.priority);
        ins.bind(i++, e.isFocus ? 1 : 0);
        bindOptional(ins, i++, QString::fromLatin1(e.contentHash));
        ins.exec();
        // A statement that has run must be reset before new values can be bound.
        ins.reset();
        for (const QString &t : e.tags) {
            if (t.isEmpty())
                continue;
            tag.bind(1, taskId);
            tag.bind(2, t.toStdString());
            tag.exec();
            tag.reset();
        }
    }
}

void IndexWriter::replaceFiles(const GtdModel &model, const QStringList &paths)
{
    const QString indexedAt = DateText::indexText(QDateTime::currentDateTime());
    SQLite::Transaction tx(*m_db);
    // Tags go first, because the subquery finds them through the task rows. All deletions precede
    // the insertions: an entry moved between two listed files can keep its id, and inserting it
    // before its old file is cleared would leave old tags beside the new ones.
    for (const QString &path : paths) {
        const std::string p = path.toStdString();
        m_stmts->deleteTagsOfFile.bind(1, p);
        m_stmts->deleteTagsOfFile.exec();
        m_stmts->deleteTagsOfFile.reset();
        m_stmts->deleteTasksOfFile.bind(1, p);
        m_stmts->deleteTasksOfFile.exec();
        m_stmts->deleteTasksOfFile.reset();
    }
    for (const QString &path : paths) {
        // A path missing from the model has only its rows deleted, which is how a removed file
        // leaves the index.
        const int fi = model.fileIndex(path);
        if (fi >= 0)
            insertFile(model, fi, indexedAt);
    }
    tx.commit();
}

void IndexWriter::rebuild(const GtdModel &model)
{
    const QString indexedAt = DateText::indexText(QDateTime::currentDateTime());
    SQLite::Transaction tx(*m_db);
    m_db->exec("DELETE FROM task_tags");
    m_db->exec("DELETE FROM tasks");
    for (int fi = 0; fi < model.files().size(); ++fi)
        insertFile(model, fi, indexedAt);
    writeMeta(model);
    tx.commit();
}

// rebuild() calls this before its commit, so the metadata changes together with the rows.
void IndexWriter::writeMeta(const GtdModel &model)
{
    QJsonArray roots;
    for (const Workspace &w : model.settings().workspaces)
        roots.append(w.root);
    SQLite::Statement s(*m_db, "INSERT OR REPLACE INTO index_meta (key, value) VALUES (?, ?)");
    auto put = [&](const char *key, const QString &value) {
        s.bind(1, key);
        s.bind(2, value.toStdString());
        s.exec();
        s.reset();
    };
    put("roots", QString::fromUtf8(QJsonDocument(roots).toJson(QJsonDocument::Compact)));
    put("built_at", DateText::indexText(QDateTime::currentDateTime()));
    put("halvornd_version", QStringLiteral(TARSEL_VERSION_STRING));
}

// PASSIVE copies what it can from the log without waiting for readers or writers.
void IndexWriter::checkpoint()
{
    m_db->exec("PRAGMA wal_checkpoint(PASSIVE)");
}

qint64 IndexWriter::rowCount() const
{
    return m_db->execAndGet("SELECT COUNT(*) FROM tasks").getInt64();
}

#include "halvornd/index/IndexWriter.h"

#include "halvornd/store/DateText.h"
#include "halvornd/store/JsonText.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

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

} // namespace

struct IndexStatements
{
    SQLite::Statement insertTask;
    SQLite::Statement insertTag;
    SQLite::Statement deleteTasksOfFile;
    SQLite::Statement deleteTagsOfFile;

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

namespace {

// One task row with every column already in the bytes SQLite stores; built
// off the writer's thread so that the single writer only inserts.
struct PreparedRow
{
    std::string taskId;
    std::optional<std::string> text[24]; // the text columns, in statement order; empty optional = NULL
    int line = 0;
    int level = 0;
    bool recurring = false;
    bool focus = false;
    std::vector<std::string> tags;
};

std::optional<std::string> optionalText(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value.toStdString();
}

std::vector<PreparedRow> prepareFile(const GtdModel &model, int fileIndex, const std::string &indexedAt)
{
    const FileSnapshot &f = model.file(fileIndex);
    const std::string file = f.path.toStdString();
    const QString workspace = model.settings().workspaces.value(f.workspace).id;
    std::vector<PreparedRow> rows;
    rows.reserve(size_t(f.entries.size()));
    for (int ei = 0; ei < f.entries.size(); ++ei) {
        const GtdModel::Ref ref{fileIndex, ei};
        const TaskEntry &e = f.entries.at(ei);
        const GtdModel::Resolved &r = model.resolved(ref);
        QString projectTitle, projectId;
        if (r.project.isValid()) {
            projectTitle = model.projectTitle(r.project);
            projectId = model.resolved(r.project).taskId;
        }
        // The drawer as a QJsonObject of it would be written: sorted keys,
        // a repeated key keeping its last value.
        QByteArray props;
        JsonText::stringObject(props, e.properties);
        const QString closed = DateText::indexText(e.closed);
        PreparedRow row;
        row.taskId = r.taskId.toStdString();
        row.line = e.line;
        row.level = e.level;
        row.recurring = e.recurring;
        row.focus = e.isFocus;
        int i = 0;
        // A copy of an id (a heading copied by hand, a move cut short) shows
        // the id it is reported by, <id>~n, not the id of the first one.
        row.text[i++] = optionalText(e.fileId.isEmpty() ? QString() : r.taskId);
        row.text[i++] = e.state.toStdString();
        row.text[i++] = e.title.toStdString();
        row.text[i++] = e.body.toStdString();
        row.text[i++] = file;
        row.text[i++] = optionalText(projectTitle);
        row.text[i++] = optionalText(model.areaName(r.areaId));
        row.text[i++] = optionalText(projectId);
        row.text[i++] = optionalText(r.areaId);
        row.text[i++] = optionalText(r.parentId);
        row.text[i++] = optionalText(DateText::indexText(e.scheduled));
        row.text[i++] = optionalText(DateText::indexText(e.deadline));
        row.text[i++] = optionalText(DateText::indexText(e.created));
        row.text[i++] = optionalText(DateText::indexText(e.updatedAt.isValid() ? e.updatedAt : f.modified));
        row.text[i++] = optionalText(closed);
        row.text[i++] = optionalText(closed);
        row.text[i++] = optionalText(DateText::indexText(e.lastReviewed));
        row.text[i++] = optionalText(DateText::indexText(e.addedToProject));
        row.text[i++] = indexedAt;
        row.text[i++] = optionalText(e.recurring ? e.frequency : QString());
        row.text[i++] = props.toStdString();
        row.text[i++] = optionalText(workspace);
        row.text[i++] = optionalText(e.priority);
        row.text[i++] = optionalText(QString::fromLatin1(e.contentHash));
        for (const QString &t : e.tags)
            if (!t.isEmpty())
                row.tags.push_back(t.toStdString());
        rows.push_back(std::move(row));
    }
    return rows;
}

void insertRows(IndexStatements &statements, const std::vector<const PreparedRow *> &rows)
{
    SQLite::Statement &ins = statements.insertTask;
    SQLite::Statement &tag = statements.insertTag;
    // Statement columns: task_id, then the text columns with line, level,
    // recurring and is_focus at their places.
    for (const PreparedRow *prepared : rows) {
        const PreparedRow &row = *prepared;
        int column = 1;
        int text = 0;
        auto bindNextText = [&] {
            const auto &value = row.text[text++];
            if (value)
                ins.bindNoCopy(column++, *value);
            else
                ins.bind(column++);
        };
        ins.bindNoCopy(column++, row.taskId);
        for (int k = 0; k < 5; ++k)
            bindNextText();               // id, state, title, body, file
        ins.bind(column++, row.line);
        ins.bind(column++, row.level);
        for (int k = 0; k < 14; ++k)
            bindNextText();               // project … indexed_at
        ins.bind(column++, row.recurring ? 1 : 0);
        for (int k = 0; k < 4; ++k)
            bindNextText();               // frequency, properties, workspace, priority
        ins.bind(column++, row.focus ? 1 : 0);
        bindNextText();                   // content_hash
        ins.exec();
        ins.reset();
        for (const std::string &t : row.tags) {
            tag.bindNoCopy(1, row.taskId);
            tag.bindNoCopy(2, t);
            tag.exec();
            tag.reset();
        }
    }
}

} // namespace

IndexWriter::IndexWriter(const QString &path)
{
    const bool existed = QFile::exists(path);
    const mode_t old = ::umask(077);
    try {
        m_db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    } catch (...) {
        ::umask(old);
        throw;
    }
    ::umask(old);
    if (!existed)
        ::chmod(QFile::encodeName(path).constData(), 0600);
    m_db->exec("PRAGMA journal_mode=WAL");
    m_db->exec("PRAGMA synchronous=NORMAL");
    m_db->exec("PRAGMA foreign_keys=OFF");
    // Pages are copied into the main file by the checkpoint that follows every
    // batch, not inside a commit: the first full build is readable as soon as
    // it is committed, and its copy is made after requests are served.
    m_db->exec("PRAGMA wal_autocheckpoint=0");
    // Room for the whole index of a large tree: a rebuild inserts in key
    // order of nothing in particular.
    m_db->exec("PRAGMA cache_size=-65536");
    m_db->exec(schemaSql);
    m_db->exec("INSERT OR REPLACE INTO index_meta (key, value) VALUES ('schema_version', '1')");
    m_stmts = std::make_unique<IndexStatements>(*m_db);
}

IndexWriter::~IndexWriter() = default;

FileLoader::Stamps IndexWriter::storedStamps() const
{
    FileLoader::Stamps stamps;
    SQLite::Statement rows(*m_db, "SELECT task_id, content_hash, updated_at FROM tasks "
                                  "WHERE content_hash IS NOT NULL AND updated_at IS NOT NULL");
    while (rows.executeStep()) {
        const QString text = QString::fromStdString(rows.getColumn(2).getString());
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
        if (!date.isValid() || !time.isValid())
            continue;
        stamps.insert(QString::fromStdString(rows.getColumn(0).getString()),
                      {QByteArray::fromStdString(rows.getColumn(1).getString()),
                       QDateTime::fromSecsSinceEpoch(DateText::localToEpoch(date, time), Qt::UTC)});
    }
    return stamps;
}


void IndexWriter::insertFiles(const GtdModel &model, const QList<int> &fileIndexes)
{
    const std::string indexedAt = DateText::indexText(QDateTime::currentDateTime()).toStdString();
    // Rows are prepared file by file in parallel (in place, nothing copied),
    // then inserted in order.
    struct FileRows
    {
        int file = -1;
        std::vector<PreparedRow> rows;
    };
    std::vector<FileRows> work(size_t(fileIndexes.size()));
    for (size_t i = 0; i < work.size(); ++i)
        work[i].file = fileIndexes.at(qsizetype(i));
    QtConcurrent::blockingMap(work, [&model, &indexedAt](FileRows &w) { w.rows = prepareFile(model, w.file, indexedAt); });
    // Inserted in key order: the task_id index and task_tags' key then grow
    // at their end instead of splitting pages all over the tree.
    std::vector<const PreparedRow *> ordered;
    for (const FileRows &w : work)
        for (const PreparedRow &row : w.rows)
            ordered.push_back(&row);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const PreparedRow *a, const PreparedRow *b) { return a->taskId < b->taskId; });
    insertRows(*m_stmts, ordered);
}

void IndexWriter::replaceFiles(const GtdModel &model, const QStringList &paths)
{
    SQLite::Transaction tx(*m_db);
    for (const QString &path : paths) {
        const std::string p = path.toStdString();
        m_stmts->deleteTagsOfFile.bind(1, p);
        m_stmts->deleteTagsOfFile.exec();
        m_stmts->deleteTagsOfFile.reset();
        m_stmts->deleteTasksOfFile.bind(1, p);
        m_stmts->deleteTasksOfFile.exec();
        m_stmts->deleteTasksOfFile.reset();
    }
    QList<int> files;
    for (const QString &path : paths)
        if (const int fi = model.fileIndex(path); fi >= 0)
            files << fi;
    insertFiles(model, files);
    tx.commit();
}

void IndexWriter::rebuild(const GtdModel &model)
{
    SQLite::Transaction tx(*m_db);
    m_db->exec("DELETE FROM task_tags");
    m_db->exec("DELETE FROM tasks");
    QList<int> files(model.files().size());
    std::iota(files.begin(), files.end(), 0);
    insertFiles(model, files);
    writeMeta(model);
    tx.commit();
}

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

void IndexWriter::checkpoint()
{
    m_db->exec("PRAGMA wal_checkpoint(PASSIVE)");
}

qint64 IndexWriter::rowCount() const
{
    return m_db->execAndGet("SELECT COUNT(*) FROM tasks").getInt64();
}

#include "halvornd/index/IndexWriter.h"

#include "halvornd/store/DateText.h"
#include "halvornd/store/JsonText.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <future>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>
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
CREATE TABLE IF NOT EXISTS index_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

// The secondary indexes, apart: a full rebuild drops them and builds them
// again from the inserted rows, one sort each, instead of growing them row
// by row (the same statements, so the schema reads the same).
const char *const secondaryIndexSql = R"sql(
CREATE INDEX IF NOT EXISTS idx_tasks_state    ON tasks(state);
CREATE INDEX IF NOT EXISTS idx_tasks_file     ON tasks(file);
CREATE INDEX IF NOT EXISTS idx_tasks_deadline ON tasks(deadline);
CREATE INDEX IF NOT EXISTS idx_tasks_closed   ON tasks(closed);
)sql";

const char *const dropSecondaryIndexSql = R"sql(
DROP INDEX IF EXISTS idx_tasks_state;
DROP INDEX IF EXISTS idx_tasks_file;
DROP INDEX IF EXISTS idx_tasks_deadline;
DROP INDEX IF EXISTS idx_tasks_closed;
)sql";

} // namespace

// The writer's statements. The inserts are bound through SQLite's own calls:
// every text column then points into its file's prepared bytes, nothing is
// copied per column.
struct IndexStatements
{
    sqlite3 *db;
    sqlite3_stmt *insertTask = nullptr;
    sqlite3_stmt *insertTag = nullptr;
    SQLite::Statement deleteTasksOfFile;
    SQLite::Statement deleteTagsOfFile;

    explicit IndexStatements(SQLite::Database &database)
        : db(database.getHandle())
        , deleteTasksOfFile(database, "DELETE FROM tasks WHERE file = ?")
        , deleteTagsOfFile(database, "DELETE FROM task_tags WHERE task_id IN (SELECT task_id FROM tasks WHERE file = ?)")
    {
        insertTask = prepare("INSERT OR REPLACE INTO tasks (task_id, id, state, title, body, file, line, level, project, area, "
                             "project_id, area_id, parent_task_id, scheduled, deadline, created_at, updated_at, closed_at, closed, "
                             "reviewed_at, archived_at, added_to_project_at, indexed_at, recurring, frequency, properties, "
                             "workspace, priority, is_focus, content_hash) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,NULL,?,?,?,?,?,?,?,?,?)");
        try {
            insertTag = prepare("INSERT OR IGNORE INTO task_tags (task_id, tag) VALUES (?, ?)");
        } catch (...) {
            sqlite3_finalize(insertTask);
            throw;
        }
    }
    ~IndexStatements()
    {
        sqlite3_finalize(insertTask);
        sqlite3_finalize(insertTag);
    }
    IndexStatements(const IndexStatements &) = delete;
    IndexStatements &operator=(const IndexStatements &) = delete;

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

namespace {

// One file's rows with every text column already in the bytes SQLite
// stores, back to back in one buffer; built off the writer's thread so that
// the single writer only inserts.
struct PreparedFile
{
    struct Text
    {
        quint32 at = 0;
        qint32 size = -1; // -1: NULL
    };
    struct Row
    {
        Text taskId;
        Text text[24]; // the text columns, in statement order
        int line = 0;
        int level = 0;
        bool recurring = false;
        bool focus = false;
        quint32 firstTag = 0;
        quint32 tagCount = 0;
    };
    std::string bytes;
    std::vector<Row> rows;
    std::vector<Text> tags;

    Text add(QByteArrayView utf8)
    {
        Text t{quint32(bytes.size()), qint32(utf8.size())};
        bytes.append(utf8.data(), size_t(utf8.size()));
        return t;
    }
    Text add(const QByteArray &utf8) { return add(QByteArrayView(utf8)); }
    Text add(const QString &value) { return add(QByteArrayView(value.toUtf8())); }
    // NULL for the empty text.
    Text optional(const QString &value) { return value.isEmpty() ? Text{} : add(value); }
    std::string_view view(Text t) const { return std::string_view(bytes.data() + t.at, size_t(std::max(0, t.size))); }
};

void appendIndexDigits(char *at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

// DateText::indexText without QDate's formatter: "yyyy-MM-dd" or
// "yyyy-MM-dd HH:mm:ss" (the formatter's text for years outside 1..9999).
PreparedFile::Text indexDate(PreparedFile &out, const QDate &date, const std::optional<QTime> &time)
{
    if (date.year() < 1 || date.year() > 9999)
        return out.add(time ? date.toString(QStringLiteral("yyyy-MM-dd ")) + time->toString(QStringLiteral("HH:mm:ss"))
                            : date.toString(QStringLiteral("yyyy-MM-dd")));
    char text[19] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
    appendIndexDigits(text, date.year(), 4);
    appendIndexDigits(text + 5, date.month(), 2);
    appendIndexDigits(text + 8, date.day(), 2);
    if (!time)
        return out.add(QByteArrayView(text, 10));
    appendIndexDigits(text + 11, time->hour(), 2);
    appendIndexDigits(text + 14, time->minute(), 2);
    appendIndexDigits(text + 17, time->second(), 2);
    return out.add(QByteArrayView(text, 19));
}

PreparedFile::Text indexStamp(PreparedFile &out, const OrgTimestamp &stamp)
{
    return stamp.isValid() ? indexDate(out, stamp.date(), stamp.time()) : PreparedFile::Text{};
}

PreparedFile::Text indexTime(PreparedFile &out, const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QDateTime wall = DateText::wallClockOf(time.toSecsSinceEpoch());
    return indexDate(out, wall.date(), wall.time());
}

// A file's path and workspace as its rows store them.
struct FileText
{
    QByteArray path;
    QString workspace;
};

// The rows of `count` entries from `refs` on, in that order.
PreparedFile prepareRows(const GtdModel &model, const GtdModel::Ref *refs, size_t count,
                         const std::vector<FileText> &files, const QByteArray &indexedAt)
{
    PreparedFile out;
    out.bytes.reserve(count * 512);
    out.rows.reserve(count);
    QByteArray props;
    for (size_t k = 0; k < count; ++k) {
        const GtdModel::Ref ref = refs[k];
        const FileSnapshot &f = model.file(ref.file);
        const FileText &file = files[size_t(ref.file)];
        const TaskEntry &e = f.entries.at(ref.entry);
        const GtdModel::Resolved &r = model.resolved(ref);
        QString projectTitle, projectId;
        if (r.project.isValid()) {
            projectTitle = model.projectTitle(r.project);
            projectId = model.resolved(r.project).taskId;
        }
        // The drawer as a QJsonObject of it would be written: sorted keys,
        // a repeated key keeping its last value.
        props.clear();
        JsonText::stringObject(props, e.properties);
        PreparedFile::Row row;
        row.taskId = out.add(r.taskId);
        row.line = e.line;
        row.level = e.level;
        row.recurring = e.recurring;
        row.focus = e.isFocus;
        int i = 0;
        // A copy of an id (a heading copied by hand, a move cut short) shows
        // the id it is reported by, <id>~n, not the id of the first one.
        row.text[i++] = e.fileId.isEmpty() ? PreparedFile::Text{} : row.taskId;
        row.text[i++] = out.add(e.state);
        row.text[i++] = out.add(e.title);
        row.text[i++] = out.add(e.body);
        row.text[i++] = out.add(file.path);
        row.text[i++] = out.optional(projectTitle);
        row.text[i++] = out.optional(model.areaName(r.areaId));
        row.text[i++] = out.optional(projectId);
        row.text[i++] = out.optional(r.areaId);
        row.text[i++] = out.optional(r.parentId);
        row.text[i++] = indexStamp(out, e.scheduled);
        row.text[i++] = indexStamp(out, e.deadline);
        row.text[i++] = indexTime(out, e.created);
        row.text[i++] = indexTime(out, e.updatedAt.isValid() ? e.updatedAt : f.modified);
        const PreparedFile::Text closed = indexTime(out, e.closed);
        row.text[i++] = closed;
        row.text[i++] = closed;
        row.text[i++] = indexTime(out, e.lastReviewed);
        row.text[i++] = indexTime(out, e.addedToProject);
        row.text[i++] = out.add(indexedAt);
        row.text[i++] = e.recurring ? out.optional(e.frequency) : PreparedFile::Text{};
        row.text[i++] = out.add(props);
        row.text[i++] = out.optional(file.workspace);
        row.text[i++] = out.optional(e.priority);
        row.text[i++] = e.contentHash.isEmpty() ? PreparedFile::Text{} : out.add(e.contentHash);
        row.firstTag = quint32(out.tags.size());
        for (const QString &t : e.tags)
            if (!t.isEmpty())
                out.tags.push_back(out.add(t));
        row.tagCount = quint32(out.tags.size()) - row.firstTag;
        out.rows.push_back(row);
    }
    return out;
}

struct RowRef
{
    const PreparedFile *file;
    const PreparedFile::Row *row;
    std::string_view taskId() const { return file->view(row->taskId); }
};

void insertRows(const IndexStatements &statements, const std::vector<RowRef> &rows)
{
    sqlite3_stmt *const ins = statements.insertTask;
    sqlite3_stmt *const tag = statements.insertTag;
    // Statement columns: task_id, then the text columns with line, level,
    // recurring and is_focus at their places.
    for (const RowRef &ref : rows) {
        const PreparedFile &file = *ref.file;
        const PreparedFile::Row &row = *ref.row;
        const char *const base = file.bytes.data();
        int column = 1;
        int text = 0;
        auto bindText = [&](PreparedFile::Text t) {
            if (t.size < 0)
                sqlite3_bind_null(ins, column++);
            else
                sqlite3_bind_text(ins, column++, base + t.at, t.size, SQLITE_STATIC);
        };
        bindText(row.taskId);
        for (int k = 0; k < 5; ++k)
            bindText(row.text[text++]);   // id, state, title, body, file
        sqlite3_bind_int(ins, column++, row.line);
        sqlite3_bind_int(ins, column++, row.level);
        for (int k = 0; k < 14; ++k)
            bindText(row.text[text++]);   // project … indexed_at
        sqlite3_bind_int(ins, column++, row.recurring ? 1 : 0);
        for (int k = 0; k < 4; ++k)
            bindText(row.text[text++]);   // frequency, properties, workspace, priority
        sqlite3_bind_int(ins, column++, row.focus ? 1 : 0);
        bindText(row.text[text++]);       // content_hash
        statements.step(ins);
        for (quint32 k = 0; k < row.tagCount; ++k) {
            const PreparedFile::Text t = file.tags.at(row.firstTag + k);
            sqlite3_bind_text(tag, 1, base + row.taskId.at, row.taskId.size, SQLITE_STATIC);
            sqlite3_bind_text(tag, 2, base + t.at, t.size, SQLITE_STATIC);
            statements.step(tag);
        }
    }
}

// "yyyy-MM-dd HH:mm:ss" as the index writes it (a restart reads 100,000 of
// them, too many for QDate's format parser); nullopt for any other text.
std::optional<std::pair<QDate, QTime>> parseIndexTime(QByteArrayView text)
{
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != 19)
        return std::nullopt;
    for (int i = 0; i < 19; ++i) {
        const char c = text[i];
        if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i])
            return std::nullopt;
    }
    const auto number = [text](int at, int width) {
        int value = 0;
        for (int i = at; i < at + width; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair{date, time};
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
    // A new index in 16 KiB pages: a full build of a large tree writes a
    // quarter of the pages (and WAL frames) it would in the default 4 KiB.
    // The size of an existing index stays as it is (changing it takes a
    // VACUUM, which would block Tarsel's reader).
    if (!existed)
        m_db->exec("PRAGMA page_size=16384");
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
    m_db->exec(secondaryIndexSql);
    m_db->exec("INSERT OR REPLACE INTO index_meta (key, value) VALUES ('schema_version', '1')");
    m_stmts = std::make_unique<IndexStatements>(*m_db);
}

IndexWriter::~IndexWriter()
{
    waitForStampsReader();
}

void IndexWriter::waitForStampsReader()
{
    if (m_stampsReader.joinable())
        m_stampsReader.join();
}

std::shared_future<FileLoader::Stamps> IndexWriter::readStoredStampsInBackground()
{
    waitForStampsReader();
    auto promise = std::make_shared<std::promise<FileLoader::Stamps>>();
    std::shared_future<FileLoader::Stamps> stamps = promise->get_future().share();
    m_stampsReader = std::thread([this, promise] {
        try {
            promise->set_value(storedStamps());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return stamps;
}

FileLoader::Stamps IndexWriter::storedStamps() const
{
    FileLoader::Stamps stamps;
    stamps.reserve(rowCount());
    sqlite3_stmt *statement = nullptr;
    const int prepared = sqlite3_prepare_v2(m_db->getHandle(),
                                            "SELECT task_id, content_hash, updated_at FROM tasks "
                                            "WHERE content_hash IS NOT NULL AND updated_at IS NOT NULL",
                                            -1, &statement, nullptr);
    if (prepared != SQLITE_OK)
        throw SQLite::Exception(m_db->getHandle(), prepared);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(statement, sqlite3_finalize);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto text = [statement](int column) {
            return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                  sqlite3_column_bytes(statement, column));
        };
        const std::optional<std::pair<QDate, QTime>> updated = parseIndexTime(text(2));
        if (!updated)
            continue;
        stamps.insert(QString::fromUtf8(text(0)),
                      {text(1).toByteArray(),
                       QDateTime::fromSecsSinceEpoch(DateText::localToEpoch(updated->first, updated->second), Qt::UTC)});
    }
    if (step != SQLITE_DONE)
        throw SQLite::Exception(m_db->getHandle(), step);
    return stamps;
}

void IndexWriter::insertFiles(const GtdModel &model, const QList<int> &fileIndexes)
{
    const QByteArray indexedAt = DateText::indexText(QDateTime::currentDateTime()).toUtf8();
    std::vector<FileText> files(size_t(model.files().size()));
    size_t rowCount = 0;
    for (int fi : fileIndexes)
        rowCount += size_t(model.file(fi).entries.size());
    std::vector<GtdModel::Ref> order;
    order.reserve(rowCount);
    for (int fi : fileIndexes) {
        const FileSnapshot &f = model.file(fi);
        files[size_t(fi)] = FileText{f.path.toUtf8(), model.settings().workspaces.value(f.workspace).id};
        for (int ei = 0; ei < f.entries.size(); ++ei)
            order.push_back(GtdModel::Ref{fi, ei});
    }
    // Rows are inserted in task_id order: the task_id index and task_tags'
    // key then grow at their end instead of splitting pages all over the
    // tree. (UTF-16 order, which differs from SQLite's only beyond U+E000,
    // where it costs a few page splits and nothing else.)
    std::stable_sort(order.begin(), order.end(), [&model](GtdModel::Ref a, GtdModel::Ref b) {
        return model.resolved(a).taskId < model.resolved(b).taskId;
    });
    // The rows are prepared in slices of that order, taken in turn by the
    // pool's threads and by this one while it waits; the writer inserts each
    // slice as soon as it is ready, while later ones are being prepared. (This
    // thread prepares too, so the work ends even when the pool has no thread
    // to spare.)
    constexpr size_t sliceRows = 2048;
    const size_t sliceCount = (order.size() + sliceRows - 1) / sliceRows;
    std::vector<PreparedFile> slices(sliceCount);
    std::vector<std::promise<void>> prepared(sliceCount);
    std::vector<std::future<void>> ready;
    ready.reserve(sliceCount);
    for (std::promise<void> &p : prepared)
        ready.push_back(p.get_future());
    std::atomic<size_t> nextSlice{0};
    const auto prepareNext = [&]() {
        const size_t slice = nextSlice.fetch_add(1);
        if (slice >= sliceCount)
            return false;
        const size_t first = slice * sliceRows;
        try {
            slices[slice] = prepareRows(model, order.data() + first, std::min(sliceRows, order.size() - first), files, indexedAt);
            prepared[slice].set_value();
        } catch (...) {
            prepared[slice].set_exception(std::current_exception());
        }
        return true;
    };
    std::vector<QFuture<void>> helpers;
    const int threads = std::min(QThreadPool::globalInstance()->maxThreadCount(), int(sliceCount) - 1);
    for (int i = 0; i < threads; ++i)
        helpers.push_back(QtConcurrent::run([&prepareNext] {
            while (prepareNext()) {
            }
        }));
    // The slices and the order stay until every helper is done, also when an
    // insert throws.
    struct WaitForHelpers
    {
        std::vector<QFuture<void>> &helpers;
        ~WaitForHelpers()
        {
            for (QFuture<void> &f : helpers)
                f.waitForFinished();
        }
    } waitForHelpers{helpers};
    std::vector<RowRef> rows;
    for (size_t slice = 0; slice < sliceCount; ++slice) {
        while (ready[slice].wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            if (!prepareNext()) {
                ready[slice].wait();
                break;
            }
        ready[slice].get();
        rows.clear();
        for (const PreparedFile::Row &row : slices[slice].rows)
            rows.push_back(RowRef{&slices[slice], &row});
        insertRows(*m_stmts, rows);
        slices[slice] = PreparedFile();
    }
}

void IndexWriter::replaceFiles(const GtdModel &model, const QStringList &paths)
{
    waitForStampsReader();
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
    waitForStampsReader();
    SQLite::Transaction tx(*m_db);
    m_db->exec(dropSecondaryIndexSql);
    m_db->exec("DELETE FROM task_tags");
    m_db->exec("DELETE FROM tasks");
    QList<int> files(model.files().size());
    std::iota(files.begin(), files.end(), 0);
    insertFiles(model, files);
    m_db->exec(secondaryIndexSql);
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

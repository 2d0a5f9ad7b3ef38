#include "halvornd/index/IndexWriter.h"

#include "halvornd/index/IndexRows.h"
#include "halvornd/store/DateText.h"
#include "platform/RegularFile.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <optional>
#include <stdexcept>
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
    content_hash        TEXT,
    is_done             INTEGER NOT NULL DEFAULT 0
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

// A new index is made whole under another name and then moved to its path:
// a reader that opens the path as soon as a file is there (Tarsel follows a
// new index at once) finds a database in WAL mode with its tables, never a
// file still being set up, whose lock it would hold while the setup needs
// the file alone ("database is locked"). Called under the umask of 077.
void makeIndexFileBeside(const QString &path)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray making = target + ".making";
    const auto removeMaking = [&making] {
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            ::unlink((making + suffix).constData());
    };
    removeMaking(); // what an earlier run left, ended while making one
    try {
        SQLite::Database db(making.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        // In 16 KiB pages: a full build of a large tree writes a quarter of
        // the pages (and WAL frames) it would in the default 4 KiB.
        db.exec("PRAGMA page_size=16384");
        db.exec(schemaSql);
        db.exec(secondaryIndexSql);
        db.exec("INSERT OR REPLACE INTO index_meta (key, value) VALUES ('schema_version', '1')");
        // Last: the mode is kept in the file, with every page already in it.
        db.exec("PRAGMA journal_mode=WAL");
    } catch (...) {
        removeMaking();
        throw;
    }
    const bool moved = ::rename(making.constData(), target.constData()) == 0;
    const int error = errno;
    removeMaking();
    if (!moved)
        throw std::runtime_error("cannot move the new index into place: " + std::string(std::strerror(error)));
}

} // namespace

namespace {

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

// is_done: whether the entry's keyword is done-type in its own file (a
// file's `#+TODO:` lines decide, FINISHED or the last word of a sequence
// without "|" included), for readers that have only the index. An index
// written before the column existed gets it, filled from the keywords that
// were done then, until the next build writes every row again.
void addDoneColumn(SQLite::Database &db)
{
    SQLite::Statement has(db, "SELECT count(*) FROM pragma_table_info('tasks') WHERE name = 'is_done'");
    if (has.executeStep() && has.getColumn(0).getInt() > 0)
        return;
    SQLite::Transaction tx(db);
    db.exec("ALTER TABLE tasks ADD COLUMN is_done INTEGER NOT NULL DEFAULT 0");
    db.exec("UPDATE tasks SET is_done = 1 WHERE state IN ('DONE', 'CANCELLED')");
    tx.commit();
}

} // namespace

IndexWriter::IndexWriter(const QString &path)
    : m_path(path)
{
    // SQLite's count of the memory it holds takes a process-wide lock on
    // each of its allocations; nothing here reads it. Only possible before
    // SQLite's first use in the process (else it stays as it is).
    static const int noMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)noMemoryCount;
    QString unsafe;
    if (!RegularFile::databaseOpenable(path, &unsafe))
        throw std::runtime_error(unsafe.toStdString());
    const mode_t old = ::umask(077);
    try {
        if (!QFile::exists(path))
            makeIndexFileBeside(path);
        // Without the connection's own lock, taken on every bind and step
        // (some 350,000 times for a build of 10,000 rows): one thread at a
        // time uses the connection, the stamps reader before any write, then
        // the index updater under its lock.
        m_db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    } catch (...) {
        ::umask(old);
        throw;
    }
    ::umask(old);
    // A reader setting up its view of the file (the first to open it in WAL
    // mode builds the shared index of the log) holds it for a moment: the
    // writer waits for that rather than failing.
    m_db->setBusyTimeout(5000);
    struct stat opened{};
    if (::stat(QFile::encodeName(path).constData(), &opened) == 0) {
        m_dev = opened.st_dev;
        m_ino = opened.st_ino;
    }
    // The page size of an existing index stays as it is (changing it takes
    // a VACUUM, which would block Tarsel's reader).
    m_db->exec("PRAGMA journal_mode=WAL");
    m_db->exec("PRAGMA synchronous=NORMAL");
    m_db->exec("PRAGMA foreign_keys=OFF");
    // Pages are copied into the main file by the checkpoint that follows every
    // batch, not inside a commit: the first full build is readable as soon as
    // it is committed, and its copy is made after requests are served.
    m_db->exec("PRAGMA wal_autocheckpoint=0");
    // Room for the whole index of a large tree: a re-index of one file
    // deletes and inserts rows all over the task_id index, and the secondary
    // indexes are built by reading the whole table once each.
    m_db->exec("PRAGMA cache_size=-65536");
    m_db->exec(schemaSql);
    addDoneColumn(*m_db);
    m_db->exec(secondaryIndexSql);
    m_db->exec("INSERT OR REPLACE INTO index_meta (key, value) VALUES ('schema_version', '1')");
    m_stmts = std::make_unique<IndexRows::Statements>(*m_db);
}

IndexWriter::~IndexWriter()
{
    waitForStampsReader();
    // A file left without its secondary indexes would still answer every
    // query, only slower, until the next start rebuilt it.
    try {
        buildOwedIndexes();
    } catch (const std::exception &) {
    }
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

void IndexWriter::replaceFiles(const GtdModel &model, const QStringList &paths)
{
    waitForStampsReader();
    buildOwedIndexes(); // a file's rows are found by idx_tasks_file
    QList<int> files;
    for (const QString &path : paths)
        if (const int fi = model.fileIndex(path); fi >= 0)
            files << fi;
    if (!m_rowsKnown) {
        replaceWholeFiles(model, paths, files);
        return;
    }
    // Only the rows that differ from what the index holds: a change of one
    // heading in a large file writes one row, not every row of the file.
    if (!m_built.empty()) {
        m_written.apply(m_built);
        m_built = {};
    }
    SQLite::Transaction tx(*m_db);
    const std::vector<IndexRows::Written::Change> changes = IndexRows::update(*m_stmts, model, paths, files, m_written);
    tx.commit();
    m_written.apply(changes);
}

void IndexWriter::replaceWholeFiles(const GtdModel &model, const QStringList &paths, const QList<int> &files)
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
    IndexRows::insert(*m_stmts, model, files);
    tx.commit();
}

void IndexWriter::rebuild(const GtdModel &model, SecondaryIndexes secondary)
{
    waitForStampsReader();
    SQLite::Transaction tx(*m_db);
    m_db->exec(dropSecondaryIndexSql);
    m_db->exec("DELETE FROM task_tags");
    m_db->exec("DELETE FROM tasks");
    QList<int> files(model.files().size());
    std::iota(files.begin(), files.end(), 0);
    // Every row and its digest: from now on a change writes only the rows
    // that differ.
    m_rowsKnown = false;
    m_written.clear();
    std::vector<IndexRows::Written::Change> written;
    IndexRows::insert(*m_stmts, model, files, &written);
    if (secondary == SecondaryIndexes::WithRows)
        m_db->exec(secondaryIndexSql);
    writeMeta(model);
    tx.commit();
    m_built = std::move(written);
    m_rowsKnown = true;
    m_indexesOwed = secondary == SecondaryIndexes::Later;
}

void IndexWriter::buildOwedIndexes()
{
    if (!m_indexesOwed)
        return;
    SQLite::Transaction tx(*m_db);
    m_db->exec(secondaryIndexSql);
    tx.commit();
    m_indexesOwed = false;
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

bool IndexWriter::isFileAtPath() const
{
    struct stat atPath{};
    return ::stat(QFile::encodeName(m_path).constData(), &atPath) == 0 && atPath.st_dev == m_dev
        && atPath.st_ino == m_ino;
}

void IndexWriter::letGo()
{
    waitForStampsReader();
    m_indexesOwed = false;
    m_built = {};
    // SQLite removes the journal files by their names when the last
    // connection to a file closes; kept, they stay the new file's.
    int keep = 1;
    sqlite3_file_control(m_db->getHandle(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
}

void IndexWriter::checkpoint()
{
    m_db->exec("PRAGMA wal_checkpoint(PASSIVE)");
}

qint64 IndexWriter::rowsWritten() const
{
    return m_stmts->rowsWritten;
}

qint64 IndexWriter::rowCount() const
{
    return m_db->execAndGet("SELECT COUNT(*) FROM tasks").getInt64();
}

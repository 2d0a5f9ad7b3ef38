#include "data/sections/HalvornDB.h"

#include "data/InfoLog.h"
#include "data/sections/DBTask.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>
#include <utility>

#include <sys/stat.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace {

const char tasksByStateSql[] = "    SELECT * FROM tasks \n"
                               "    WHERE state = ? \n"
                               "    AND {open}\n"
                               "    AND file NOT LIKE '%/Reminders/%'\n"
                               "    ORDER BY COALESCE(scheduled, deadline, indexed_at) ASC\n"
                               "    LIMIT ?";
const char overdueSql[] = "    SELECT * FROM tasks \n"
                          "    WHERE deadline < ? \n"
                          "    AND {open}\n"
                          "    AND file NOT LIKE '%/Reminders/%'\n"
                          "    ORDER BY deadline ASC";
const char inboxSql[] = "    SELECT * FROM tasks \n"
                        "    WHERE file LIKE '%/Inbox.org'\n"
                        "    AND {open}\n"
                        "    ORDER BY line ASC";
const char projectsSql[] = "    SELECT * FROM tasks \n"
                           "    WHERE state = 'PROJECT'\n"
                           "    AND {open}\n"
                           "    AND file NOT LIKE '%/Reminders/%'\n"
                           "    ORDER BY title ASC\n"
                           "    LIMIT 15";
const char doneSql[] = "    SELECT * FROM tasks \n"
                       "    WHERE {done}\n"
                       "    AND file NOT LIKE '%/Reminders/%'\n"
                       "    AND file NOT LIKE '%/Archive.org'\n"
                       "    ORDER BY closed DESC\n"
                       "    LIMIT 20";
const char countsByStateSql[] = "    SELECT state, COUNT(*) as count FROM tasks \n"
                                "    WHERE {open}\n"
                                "    AND file NOT LIKE '%/Reminders/%'\n"
                                "    GROUP BY state";
const char overdueCountSql[] = "    SELECT COUNT(*) FROM tasks \n"
                               "    WHERE deadline < ? \n"
                               "    AND {open}\n"
                               "    AND file NOT LIKE '%/Reminders/%'";
const char inboxCountSql[] = "    SELECT COUNT(*) FROM tasks \n"
                             "    WHERE file LIKE '%/Inbox.org'\n"
                             "    AND {open}";
const char recurringCountSql[] = "    SELECT COUNT(*) FROM tasks \n"
                                 "    WHERE recurring = 1\n"
                                 "    AND file NOT LIKE '%/Reminders/%'";
const char searchSql[] = "    SELECT * FROM tasks \n"
                         "    WHERE title LIKE ? ESCAPE '\\'\n"
                         "    AND file NOT LIKE '%/Reminders/%'\n"
                         "    ORDER BY title ASC\n"
                         "    LIMIT ?";

using InfoLog::log;

// Done-ness as halvornd records it: is_done says whether the entry's keyword
// is done-type in its own file (`#+TODO: TODO | FINISHED`, the last word of
// a `#+SEQ_TODO:` without "|"). An index written before that column existed
// knows only the default done keywords. The done list keeps to finished
// entries: a cancelled one is done-type but not finished.
constexpr char openByFlag[] = "is_done = 0";
constexpr char doneByFlag[] = "is_done = 1 AND state <> 'CANCELLED'";
constexpr char openByKeyword[] = "state NOT IN ('DONE', 'CANCELLED')";
constexpr char doneByKeyword[] = "state = 'DONE'";

// `sql` with {open} and {done} replaced by the conditions for this index.
std::string withDoneness(const char *sql, bool doneColumn)
{
    std::string text(sql);
    const auto replace = [&](const std::string &from, const char *to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
    };
    replace("{open}", doneColumn ? openByFlag : openByKeyword);
    replace("{done}", doneColumn ? doneByFlag : doneByKeyword);
    return text;
}

bool hasDoneColumn(SQLite::Database &db)
{
    SQLite::Statement statement(db, "SELECT count(*) FROM pragma_table_info('tasks') WHERE name = 'is_done'");
    return statement.executeStep() && statement.getColumn(0).getInt() > 0;
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Today in the user's time zone, as the index writes dates. SQLite's
// date('now') is the day in UTC, which far from Greenwich is another day for
// half of the time.
std::string localToday()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

qint64 singleCount(SQLite::Database &db, const char *sql, const std::string &argument = {})
{
    SQLite::Statement statement(db, withDoneness(sql, hasDoneColumn(db)));
    if (!argument.empty())
        statement.bind(1, argument);
    if (!statement.executeStep())
        return 0;
    return statement.getColumn(0).getInt64();
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QList<GTDTask> toTasks(const QList<DBTask> &rows)
{
    QList<GTDTask> tasks;
    tasks.reserve(rows.size());
    for (const DBTask &row : rows)
        tasks.append(GTDTask::fromRow(row));
    return tasks;
}

// The device and inode of the file at `path`; nothing when there is none.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(quint64(st.st_dev), quint64(st.st_ino));
}

} // namespace

HalvornDB::HalvornDB(const QString &path)
    : m_path(path)
{
    std::lock_guard guard(m_mutex);
    openLocked();
}

HalvornDB::~HalvornDB() = default;

QString HalvornDB::defaultPath()
{
    return QDir::homePath() + QStringLiteral("/.cache/halvorn/halvorn.db");
}

HalvornDB &HalvornDB::shared()
{
    static HalvornDB instance(defaultPath());
    return instance;
}

void HalvornDB::openLocked()
{
    QString unsafe;
    if (!RegularFile::databaseOpenable(m_path, &unsafe)) {
        m_db.reset();
        if (!m_failureLogged) {
            m_failureLogged = true;
            log(QStringLiteral("Tarsel: Failed to open database: ") + unsafe);
        }
        return;
    }
    // Taken before the open: a file put in its place meanwhile is then seen
    // as another at the next read and opened in turn.
    const auto identity = fileIdentity(m_path);
    try {
        auto db = std::make_unique<SQLite::Database>(utf8(m_path), SQLite::OPEN_READONLY);
        db->exec("PRAGMA synchronous = NORMAL");
        db->exec("PRAGMA cache_size = -16000");
        db->exec("PRAGMA mmap_size = 67108864");
        // Reading the schema is what tells a database from any other file.
        SQLite::Statement probe(*db, "SELECT count(*) FROM sqlite_master");
        probe.executeStep();
        m_db = std::move(db);
        m_device = identity ? identity->first : 0;
        m_inode = identity ? identity->second : 0;
        log(QStringLiteral("Tarsel: Connected to SQLite at ") + m_path);
    } catch (const std::exception &error) {
        m_db.reset();
        if (!m_failureLogged) {
            m_failureLogged = true;
            log(QStringLiteral("Tarsel: Failed to open database: ") + errorText(error));
        }
    }
}

void HalvornDB::followReplacedLocked()
{
    if (!m_db)
        return;
    const auto identity = fileIdentity(m_path);
    if (identity && identity->first == m_device && identity->second == m_inode)
        return;
    // The connection reads a removed file that nothing writes any more.
    m_db.reset();
    if (identity) {
        log(QStringLiteral("Tarsel: The index at %1 was replaced; opening the new one").arg(m_path));
        openLocked();
    }
}

bool HalvornDB::isConnected()
{
    std::lock_guard guard(m_mutex);
    followReplacedLocked();
    if (!m_db && QFileInfo::exists(m_path))
        openLocked();
    return m_db != nullptr;
}

std::optional<GTDMetrics> HalvornDB::getMetrics()
{
    std::lock_guard guard(m_mutex);
    followReplacedLocked();
    if (!m_db)
        return std::nullopt;
    try {
        GTDMetrics metrics;
        SQLite::Statement byState(*m_db, withDoneness(countsByStateSql, hasDoneColumn(*m_db)));
        while (byState.executeStep()) {
            const QString state = QString::fromUtf8(byState.getColumn("state").getText());
            const qint64 count = byState.getColumn("count").getInt64();
            metrics.total += count;
            if (state == QLatin1String("NEXT"))
                metrics.next = count;
            else if (state == QLatin1String("TODO"))
                metrics.todo = count;
            else if (state == QLatin1String("WAITING"))
                metrics.waiting = count;
            else if (state == QLatin1String("SOMEDAY"))
                metrics.someday = count;
            else if (state == QLatin1String("PROJECT"))
                metrics.projects = count;
        }
        metrics.overdue = singleCount(*m_db, overdueCountSql, localToday());
        metrics.inbox = singleCount(*m_db, inboxCountSql);
        metrics.recurring = singleCount(*m_db, recurringCountSql);
        metrics.reminders = 0;
        metrics.updatedAt = QDateTime::currentSecsSinceEpoch();
        return metrics;
    } catch (const std::exception &error) {
        log(QStringLiteral("Tarsel: Failed to get metrics: ") + errorText(error));
        return std::nullopt;
    }
}

QList<GTDTask> HalvornDB::getTasksByState(TaskState state, int limit)
{
    const std::string keyword = utf8(TaskStates::rawValue(state));
    return fetchTasks(
        tasksByStateSql,
        [&](SQLite::Statement &statement) {
            statement.bind(1, keyword);
            statement.bind(2, limit);
        },
        QStringLiteral("Tarsel: Failed to get tasks by state: "));
}

QList<GTDTask> HalvornDB::getOverdueTasks()
{
    const std::string today = localToday();
    return fetchTasks(
        overdueSql, [&](SQLite::Statement &statement) { statement.bind(1, today); },
        QStringLiteral("Tarsel: Failed to get overdue tasks: "));
}

QList<GTDTask> HalvornDB::getInboxTasks()
{
    return fetchTasks(inboxSql, {}, QStringLiteral("Tarsel: Failed to get inbox tasks: "));
}

QList<GTDTask> HalvornDB::getProjectTasks()
{
    return fetchTasks(projectsSql, {}, QStringLiteral("Tarsel: Failed to get project tasks: "));
}

QList<GTDTask> HalvornDB::getDoneTasks()
{
    return fetchTasks(doneSql, {}, QStringLiteral("Tarsel: Failed to get done tasks: "));
}

QList<GTDTask> HalvornDB::searchTasks(const QString &text, int limit)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    const std::string pattern = utf8(QLatin1Char('%') + escaped + QLatin1Char('%'));
    return fetchTasks(
        searchSql,
        [&](SQLite::Statement &statement) {
            statement.bind(1, pattern);
            statement.bind(2, limit);
        },
        QStringLiteral("Tarsel: Failed to search tasks: "));
}

QList<GTDTask> HalvornDB::fetchTasks(const char *sql, const Binder &bind, const QString &failureLine)
{
    std::lock_guard guard(m_mutex);
    followReplacedLocked();
    if (!m_db)
        return {};
    QList<DBTask> rows;
    try {
        SQLite::Statement statement(*m_db, withDoneness(sql, hasDoneColumn(*m_db)));
        if (bind)
            bind(statement);
        while (statement.executeStep())
            rows.append(DBTask::fromRow(statement));
    } catch (const std::exception &error) {
        log(failureLine + errorText(error));
        return {};
    }
    if (rows.isEmpty())
        return {};

    // All tags of the listed tasks in one statement, in (task, tag) order.
    QHash<QString, QStringList> tags;
    try {
        QString sqlText = QStringLiteral("    SELECT task_id, tag FROM task_tags \n    WHERE task_id IN (");
        for (qsizetype i = 0; i < rows.size(); ++i)
            sqlText += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        sqlText += QStringLiteral(")\n    ORDER BY task_id, tag");
        SQLite::Statement statement(*m_db, utf8(sqlText));
        for (qsizetype i = 0; i < rows.size(); ++i)
            statement.bind(int(i + 1), utf8(rows[i].taskId));
        while (statement.executeStep()) {
            const SQLite::Column tag = statement.getColumn(1);
            if (tag.isNull())
                continue;   // halvornd never writes one; nothing to show for it
            tags[QString::fromUtf8(statement.getColumn(0).getText())].append(QString::fromUtf8(tag.getText()));
        }
    } catch (const std::exception &error) {
        log(QStringLiteral("Tarsel: Failed to load tags: ") + errorText(error));
        tags.clear();
    }
    for (DBTask &row : rows)
        row.tags = tags.value(row.taskId);
    return toTasks(rows);
}

/*
 * Answers mail commands from a SQLite database opened read-only: handle() picks a method by the
 * command's name, and that method runs one query and packs its rows into a JSON response. One
 * mutex is held for the whole command, so the private methods use the connection and the statement
 * cache without locking again. The mailboxes, accounts, get and stats commands take their
 * statement from that cache, while lists and search prepare theirs on each call. The connection is
 * opened in the constructor, and if that fails, each later command tries again.
 */
#include "bridge/MailProvider.h"

#include "bridge/LocalDay.h"
#include "bridge/MailDateText.h"
#include "bridge/MailboxUrl.h"
#include "bridge/BridgeParams.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace {
const QString kMail = QStringLiteral("mail");

const char *const kMailboxesSQL =
    "SELECT ROWID,url,unread_count,total_count FROM mailboxes WHERE total_count>0 "
    "ORDER BY unread_count DESC,total_count DESC";
// Needs no ORDER BY, because getAccounts() groups the rows by account and sorts the result itself.
const char *const kAccountsSQL =
    "SELECT url, unread_count, total_count FROM mailboxes WHERE total_count > 0";
// The LEFT JOINs keep a message whose sender has no address row, with empty sender texts, while
// the plain joins need its subject and mailbox rows to exist. LIMIT 1 matters when a sender has
// several addresses, which would give one row for each.
const char *const kGetSQL =
    "SELECT m.ROWID,m.message_id,m.date_received,m.date_sent,m.read,m.flagged,m.size,"
    " s.subject,IFNULL(a.address,''),IFNULL(a.comment,''),mb.url"
    " FROM messages m"
    " JOIN subjects s ON m.subject=s.ROWID"
    " LEFT JOIN sender_addresses sa ON m.sender=sa.sender"
    " LEFT JOIN addresses a ON sa.address=a.ROWID"
    " JOIN mailboxes mb ON m.mailbox=mb.ROWID"
    " WHERE m.ROWID=? LIMIT 1";
// Gives one row whose columns follow the order of the keys in getStats(). The only parameter is
// the earliest date_received that counts as today. LIKE ignores ASCII case, so a URL ending in
// "/Inbox" counts as an inbox too. INDEXED BY makes SQLite refuse to prepare the statement when
// the named index is missing.
const char *const kStatsSQL =
    "SELECT"
    " (SELECT IFNULL(SUM(unread_count),0) FROM mailboxes),"
    " (SELECT IFNULL(SUM(unread_count),0) FROM mailboxes WHERE url LIKE '%/INBOX'),"
    " (SELECT COUNT(*) FROM messages WHERE deleted=0),"
    " (SELECT COUNT(*) FROM messages INDEXED BY messages_flagged_index WHERE flagged=1 AND deleted=0),"
    " (SELECT COUNT(*) FROM messages INDEXED BY messages_date_received_index WHERE date_received>=? AND deleted=0),"
    " (SELECT COUNT(*) FROM mailboxes WHERE total_count>0)";

// The message lists read the recipient of type 0 as sender; search and get
// read the sender join.
std::string listSQL(const char *index, const char *condition)
{
    // Both arguments become part of the SQL, so they must be fixed strings of this code and never
    // client text. The condition follows "m.deleted=0" directly and has to begin with a space and
    // AND or ORDER BY. The selected columns must keep the order messageObject() reads them in.
    return std::string("SELECT m.ROWID,m.message_id,m.date_received,m.flagged,s.subject,"
                       " IFNULL(a.address,''),IFNULL(a.comment,''),mb.url"
                       " FROM messages m INDEXED BY ") + index +
           " JOIN subjects s ON m.subject=s.ROWID"
           " LEFT JOIN recipients r ON r.message=m.ROWID AND r.type=0"
           " LEFT JOIN addresses a ON r.address=a.ROWID"
           " JOIN mailboxes mb ON m.mailbox=mb.ROWID"
           " WHERE m.deleted=0" + condition;
}

// Client text goes in as bound parameters; "%" and "_" in it still act as
// wildcards and a backslash escapes in the subject comparison only.
const char *const kSearchSQL =
    "SELECT m.ROWID,m.message_id,m.date_received,m.flagged,s.subject,"
    " IFNULL(a.address,''),IFNULL(a.comment,''),mb.url"
    " FROM messages m"
    " JOIN subjects s ON m.subject=s.ROWID"
    " LEFT JOIN sender_addresses sa ON m.sender=sa.sender"
    " LEFT JOIN addresses a ON sa.address=a.ROWID"
    " JOIN mailboxes mb ON m.mailbox=mb.ROWID"
    " WHERE m.deleted=0 AND ("
    " s.subject LIKE ?1 ESCAPE '\\' OR a.address LIKE ?1 OR a.comment LIKE ?1)"
    " ORDER BY m.date_received DESC LIMIT ?2";

// A NULL column reads as empty text, the default of SQLiteCpp's getText().
QString text(SQLite::Statement &statement, int column)
{
    return QString::fromUtf8(statement.getColumn(column).getText());
}

// A step that fails ends the row loop like the end of the rows.
bool step(SQLite::Statement &statement)
{
    try {
        return statement.executeStep();
    } catch (const SQLite::Exception &) {
        // Callers can't tell this from a normal end: a list keeps the rows read so far, and
        // getMessage() answers that the message was not found.
        return false;
    }
}

qint64 limitParam(const ParamReader &params, qint64 fallback)
{
    // A negative limit means no limit, as SQLite reads LIMIT -1.
    const qint64 limit = params.optionalInteger(QStringLiteral("limit")).value_or(fallback);
    // Each negative value is folded into -1, so -5 means no limit as well; 0 stays 0 and gives an
    // empty list.
    return limit < 0 ? -1 : limit;
}

// The eight columns of a list or search row as a message object.
QJsonObject messageObject(SQLite::Statement &row)
{
    // Columns are read by position, so a change to the SELECT list in listSQL() or kSearchSQL must
    // be matched here.
    const qint64 id = qint64(row.getColumn(0).getInt64());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("message_id"), qint64(row.getColumn(1).getInt64())},
        {QStringLiteral("date_received"), MailDateText::format(qint64(row.getColumn(2).getInt64()))},
        {QStringLiteral("is_flagged"), row.getColumn(3).getInt() == 1},
        {QStringLiteral("subject"), text(row, 4)},
        {QStringLiteral("sender_email"), text(row, 5)},
        {QStringLiteral("sender_name"), text(row, 6)},
        {QStringLiteral("mailbox"), MailboxUrl::parse(text(row, 7)).name},
        {QStringLiteral("message_url"), QStringLiteral("message://%1").arg(id)},
    };
}

// Rows of one message repeat once per matching recipient; the first counts.
QJsonArray messageRows(SQLite::Statement &statement)
{
    // SQL applies LIMIT before repeats are dropped here, so a list can be shorter than its limit:
    // with a limit of 3 and rows for messages 7, 7 and 9, two messages are returned.
    QJsonArray messages;
    QSet<qint64> seen;
    while (step(statement)) {
        const qint64 id = qint64(statement.getColumn(0).getInt64());
        if (seen.contains(id))
            continue;
        seen.insert(id);
        messages.append(messageObject(statement));
    }
    return messages;
}
}

MailProvider::MailProvider(QString dbPath)
    : m_dbPath(std::move(dbPath))
{
    // A failed open isn't reported here; handle() tries again and answers with a failure if it
    // still can't open the database.
    QMutexLocker lock(&m_mutex);
    openDB();
}

MailProvider::~MailProvider() = default;

// The caller must hold m_mutex. Calling this again after a success costs nothing, and m_isOpen is
// set last so that it is true only when both the connection and the statement cache exist.
bool MailProvider::openDB()
{
    if (m_isOpen)
        return true;
    try {
        // OPEN_NOMUTEX turns off SQLite's own locking of the connection, so m_mutex is what keeps
        // two threads from using it at once. With OPEN_READONLY a missing file is an error and is
        // not created.
        m_db = std::make_unique<SQLite::Database>(
            m_dbPath.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX | SQLite::OPEN_SHAREDCACHE);
    } catch (const SQLite::Exception &) {
        m_db.reset();
        return false;
    }
    for (const char *pragma : {"PRAGMA cache_size=-8000", "PRAGMA mmap_size=268435456", "PRAGMA temp_store=MEMORY"})
        m_db->tryExec(pragma);
    m_stmtCache = std::make_unique<PreparedStatementCache>(*m_db);
    m_isOpen = true;
    return true;
}

BridgeResponse MailProvider::handle(const QString &cmd, const std::optional<QJsonObject> &params)
{
    QMutexLocker lock(&m_mutex);
    if (!openDB())
        return BridgeResponse::failure(kMail, QStringLiteral("Cannot open Mail database"));
    const BridgeParams reader(params);
    // Names are compared exactly, so "Unread" ends in the unknown command failure.
    if (cmd == QLatin1String("mailboxes"))
        return getMailboxes();
    if (cmd == QLatin1String("accounts"))
        return getAccounts();
    if (cmd == QLatin1String("unread"))
        return getMessages(Filter::Unread, reader);
    if (cmd == QLatin1String("recent"))
        return getMessages(Filter::Recent, reader);
    if (cmd == QLatin1String("flagged"))
        return getMessages(Filter::Flagged, reader);
    if (cmd == QLatin1String("search"))
        return searchMessages(reader);
    if (cmd == QLatin1String("get"))
        return getMessage(reader);
    if (cmd == QLatin1String("stats"))
        return getStats();
    return BridgeResponse::failure(kMail, QStringLiteral("Unknown command: ") + cmd);
}

BridgeResponse MailProvider::getMailboxes()
{
    SQLite::Statement *statement = m_stmtCache->get(kMailboxesSQL);
    if (!statement)
        return BridgeResponse::failure(kMail, QStringLiteral("Query preparation failed"));
    QJsonArray mailboxes;
    qint64 totalUnread = 0;
    while (step(*statement)) {
        const QString url = text(*statement, 1);
        const int unread = statement->getColumn(2).getInt();
        const MailboxUrl parsed = MailboxUrl::parse(url);
        mailboxes.append(QJsonObject{
            {QStringLiteral("id"), qint64(statement->getColumn(0).getInt64())},
            {QStringLiteral("name"), parsed.name},
            {QStringLiteral("account"), parsed.account},
            {QStringLiteral("url"), url},
            {QStringLiteral("unread_count"), unread},
            {QStringLiteral("total_count"), statement->getColumn(3).getInt()},
        });
        // Sums the listed mailboxes only; those with a total_count of 0 are left out by the query.
        totalUnread += unread;
    }
    return BridgeResponse::ok(kMail, QJsonObject{
        {QStringLiteral("mailboxes"), mailboxes},
        {QStringLiteral("count"), mailboxes.size()},
        {QStringLiteral("total_unread"), totalUnread},
    });
}

BridgeResponse MailProvider::getAccounts()
{
    SQLite::Statement *statement = m_stmtCache->get(kAccountsSQL);
    if (!statement)
        return BridgeResponse::failure(kMail, QStringLiteral("Accounts query failed"));
    struct Totals { qint64 inboxUnread = 0; qint64 totalUnread = 0; QStringList mailboxes; };
    // Being ordered by account id, the map gives the later stable sort a fixed order for accounts
    // of equal name.
    QMap<QString, Totals> byAccount;
    while (step(*statement)) {
        const MailboxUrl parsed = MailboxUrl::parse(text(*statement, 0));
        const int unread = statement->getColumn(1).getInt();
        // The first mailbox of an account creates its entry with zero totals. An account with 3
        // unread in INBOX and 2 in Archive ends with 3 inbox unread, 5 in total and 2 mailboxes.
        Totals &totals = byAccount[parsed.account];
        if (parsed.name.toUpper() == QLatin1String("INBOX"))
            totals.inboxUnread += unread;
        totals.totalUnread += unread;
        totals.mailboxes.append(parsed.name);
    }
    const QMap<QString, QString> names = getAccountNames();
    QList<QJsonObject> accounts;
    qint64 inboxUnread = 0;
    qint64 totalUnread = 0;
    for (auto it = byAccount.cbegin(); it != byAccount.cend(); ++it) {
        // An account without an entry in the names is shown under its id.
        accounts.append(QJsonObject{
            {QStringLiteral("id"), it.key()},
            {QStringLiteral("name"), names.value(it.key(), it.key())},
            {QStringLiteral("inbox_unread"), it->inboxUnread},
            {QStringLiteral("total_unread"), it->totalUnread},
            {QStringLiteral("mailbox_count"), it->mailboxes.size()},
        });
        inboxUnread += it->inboxUnread;
        totalUnread += it->totalUnread;
    }
    // By name, comparing code points of the composed texts, case-sensitive.
    const auto key = [](const QJsonObject &account) {
        // Composing makes "é" written as one or as two code points compare equal. UCS-4 is needed
        // because plain QString order goes by UTF-16 units, where U+1F600 (first unit D83D) would
        // come before U+FF21.
        return account.value(QStringLiteral("name")).toString().normalized(QString::NormalizationForm_C).toUcs4();
    };
    std::stable_sort(accounts.begin(), accounts.end(),
                     [&key](const QJsonObject &a, const QJsonObject &b) { return key(a) < key(b); });
    QJsonArray list;
    for (const QJsonObject &account : accounts)
        list.append(account);
    return BridgeResponse::ok(kMail, QJsonObject{
        {QStringLiteral("accounts"), list},
        {QStringLiteral("count"), list.size()},
        {QStringLiteral("inbox_unread"), inboxUnread},
        {QStringLiteral("total_unread"), totalUnread},
    });
}

QMap<QString, QString> MailProvider::getAccountNames()
{
    return {};
}

BridgeResponse MailProvider::getMessages(Filter filter, const ParamReader &params)
{
    const qint64 limit = limitParam(params, 50);
    const std::optional<qint64> mailboxId = params.optionalInteger(QStringLiteral("mailbox_id"));
    const std::optional<QString> mailbox = params.optionalText(QStringLiteral("mailbox"));
    std::string condition;
    switch (filter) {
    case Filter::Unread: condition = " AND m.read=0"; break;
    case Filter::Recent: break;
    case Filter::Flagged: condition = " AND m.flagged=1"; break;
    }
    // mailbox_id wins when both parameters are given. Only placeholders go into the SQL; the
    // values are bound below in the same order.
    if (mailboxId)
        condition += " AND mb.ROWID=?";
    else if (mailbox)
        condition += " AND mb.url LIKE ?";
    condition += " ORDER BY m.date_received DESC LIMIT ?";
    // The index is forced by INDEXED BY, so a database without it makes the statement's
    // constructor throw, which ends as "Query failed".
    const char *index = filter == Filter::Unread    ? "messages_deleted_date_received_index"
                        : filter == Filter::Flagged ? "messages_flagged_index"
                                                    : "messages_date_received_index";
    try {
        // The SQL varies with the filter and the mailbox parameters, so the statement is local and
        // is finalised when the block ends.
        SQLite::Statement statement(*m_db, listSQL(index, condition.c_str()));
        // Placeholders count from 1: with a mailbox given, it takes 1 and the limit takes 2;
        // without one, the limit takes 1.
        int next = 1;
        if (mailboxId)
            statement.bind(next++, static_cast<int64_t>(*mailboxId));
        else if (mailbox)
            statement.bind(next++, (QLatin1Char('%') + *mailbox + QLatin1Char('%')).toStdString());
        statement.bind(next, static_cast<int64_t>(limit));
        const QJsonArray messages = messageRows(statement);
        return BridgeResponse::ok(kMail, QJsonObject{
            {QStringLiteral("messages"), messages},
            {QStringLiteral("count"), messages.size()},
        });
    } catch (const SQLite::Exception &) {
        // Reached for errors in preparing or binding; those while stepping are caught in step().
        return BridgeResponse::failure(kMail, QStringLiteral("Query failed"));
    }
}

BridgeResponse MailProvider::searchMessages(const ParamReader &params)
{
    const std::optional<QString> query = params.optionalText(QStringLiteral("query"));
    // An empty query would become the pattern "%%", which matches any subject.
    if (!query || query->isEmpty())
        return BridgeResponse::failure(kMail, QStringLiteral("query parameter required"));
    const qint64 limit = limitParam(params, 20);
    try {
        SQLite::Statement statement(*m_db, kSearchSQL);
        // Bound once but compared with subject, address and name, as all three use ?1: "invoice"
        // becomes "%invoice%" and matches anywhere in them.
        statement.bind(1, (QLatin1Char('%') + *query + QLatin1Char('%')).toStdString());
        statement.bind(2, static_cast<int64_t>(limit));
        const QJsonArray messages = messageRows(statement);
        return BridgeResponse::ok(kMail, QJsonObject{
            {QStringLiteral("messages"), messages},
            {QStringLiteral("count"), messages.size()},
            {QStringLiteral("query"), *query},
        });
    } catch (const SQLite::Exception &) {
        return BridgeResponse::failure(kMail, QStringLiteral("Search failed"));
    }
}

BridgeResponse MailProvider::getMessage(const ParamReader &params)
{
    const std::optional<qint64> id = params.optionalInteger(QStringLiteral("id"));
    if (!id)
        return BridgeResponse::failure(kMail, QStringLiteral("id parameter required"));
    SQLite::Statement *statement = m_stmtCache->get(kGetSQL);
    if (!statement)
        return BridgeResponse::failure(kMail, QStringLiteral("Query preparation failed"));
    // Matches the ROWID, which the lists return as "id", and not the separate message_id column.
    statement->bind(1, static_cast<int64_t>(*id));
    if (!step(*statement))
        return BridgeResponse::failure(kMail, QStringLiteral("Message not found: %1").arg(*id));
    const qint64 rowId = qint64(statement->getColumn(0).getInt64());
    const MailboxUrl parsed = MailboxUrl::parse(text(*statement, 10));
    return BridgeResponse::ok(kMail, QJsonObject{
        {QStringLiteral("id"), rowId},
        {QStringLiteral("message_id"), qint64(statement->getColumn(1).getInt64())},
        {QStringLiteral("date_received"), MailDateText::format(qint64(statement->getColumn(2).getInt64()))},
        {QStringLiteral("date_sent"), MailDateText::format(qint64(statement->getColumn(3).getInt64()))},
        {QStringLiteral("is_read"), statement->getColumn(4).getInt() == 1},
        {QStringLiteral("is_flagged"), statement->getColumn(5).getInt() == 1},
        {QStringLiteral("size"), qint64(statement->getColumn(6).getInt64())},
        {QStringLiteral("subject"), text(*statement, 7)},
        {QStringLiteral("sender_email"), text(*statement, 8)},
        {QStringLiteral("sender_name"), text(*statement, 9)},
        {QStringLiteral("mailbox"), parsed.name},
        {QStringLiteral("account"), parsed.account},
        {QStringLiteral("message_url"), QStringLiteral("message://%1").arg(rowId)},
    });
}

BridgeResponse MailProvider::getStats()
{
    SQLite::Statement *statement = m_stmtCache->get(kStatsSQL);
    if (!statement)
        return BridgeResponse::failure(kMail, QStringLiteral("Stats query failed"));
    // The day begins in the local time zone, then becomes seconds since 1970 to compare with
    // date_received.
    statement->bind(1, static_cast<int64_t>(LocalDay::start(QDate::currentDate()).toSecsSinceEpoch()));
    // A SELECT of plain subqueries without a FROM yields exactly one row, so false here means that
    // the step failed.
    if (!step(*statement))
        return BridgeResponse::failure(kMail, QStringLiteral("Stats query returned no rows"));
    // Paired with the columns of kStatsSQL by position: a new figure needs its subquery, its key
    // at the same place and a higher loop bound.
    const char *const keys[] = {"total_unread", "inbox_unread", "total_messages",
                                "flagged_count", "today_count", "mailbox_count"};
    QJsonObject stats;
    for (int column = 0; column < 6; ++column)
        stats.insert(QLatin1String(keys[column]), qint64(statement->getColumn(column).getInt64()));
    return BridgeResponse::ok(kMail, stats);
}

/*
 * Runs MailProvider's commands against a small SQLite index that each test builds in a temporary
 * home, and checks the JSON it answers. createIndex writes a handful of mailboxes and messages
 * whose counts and dates the expected values are worked out from, so a change to one row can shift
 * totals in several tests. The fixture's call sends a command and turns a refused parameter into a
 * failed reply; data and ids then unpack a reply for comparison. The remaining tests cover the
 * mailbox URL and date helpers by themselves, a provider whose index appears late, and the way
 * through Router and its configuration file.
 */
#include "platform/ParamReader.h"
#include "bridge/MailDateText.h"
#include "bridge/MailProvider.h"
#include "bridge/MailboxUrl.h"
#include "bridge/Router.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

// A namespace of its own: test files are compiled together in batches.
namespace mail_provider_test {

namespace {
// Read once, in the machine's own zone. Messages 1 and 2 are placed at this second and the one
// before it, on either side of the line that the stats test counts today from.
const qint64 kMidnight = QDate::currentDate().startOfDay().toSecsSinceEpoch();

// The tables, columns and indexes of Mail's index that the provider reads.
void createIndex(const QString &path)
{
    // OPEN_CREATE makes the file but not its folder, so callers using a subfolder must create that
    // first.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Mailbox 7 holds no messages, and the expected mailbox and account lists leave it out. The
    // unread counts are set by hand and do not follow from the message rows: INBOX says 2, though
    // only message 1 is unread and not deleted there.
    db.exec(R"(
        CREATE TABLE subjects(ROWID INTEGER PRIMARY KEY, subject TEXT);
        CREATE TABLE addresses(ROWID INTEGER PRIMARY KEY, address TEXT, comment TEXT);
        CREATE TABLE sender_addresses(sender INTEGER, address INTEGER);
        CREATE TABLE recipients(message INTEGER, address INTEGER, type INTEGER);
        CREATE TABLE mailboxes(ROWID INTEGER PRIMARY KEY, url TEXT, unread_count INTEGER, total_count INTEGER);
        CREATE TABLE messages(ROWID INTEGER PRIMARY KEY, message_id INTEGER, date_received INTEGER,
            date_sent INTEGER, read INTEGER, flagged INTEGER, size INTEGER, deleted INTEGER,
            subject INTEGER, sender INTEGER, mailbox INTEGER);
        CREATE INDEX messages_date_received_index ON messages(date_received);
        CREATE INDEX messages_flagged_index ON messages(flagged, deleted);
        CREATE INDEX messages_deleted_date_received_index ON messages(deleted, date_received);

        INSERT INTO mailboxes VALUES
            (1, 'imap://ACC1/INBOX', 2, 5), (2, 'imap://ACC1/Archive%202024', 0, 3),
            (3, 'imap://ACC2/O''Brien', 1, 1), (4, 'local://x/Sent', 4, 4),
            (5, 'imap://ACC2/Inbox', 3, 3), (6, 'imap://ACC1/Bad%zz', 0, 1), (7, 'imap://ACC3/Empty', 0, 0);
        INSERT INTO subjects VALUES (1, 'Hello'), (2, 'it''s done'), (3, '100% sure'), (4, 'Plain 1000 x'), (5, NULL);
        INSERT INTO addresses VALUES (1, 'ann@example.org', 'Ann'), (2, 'bob@example.org', 'Bob'),
            (3, 'carol@example.org', 'Carol O''Hara');
        INSERT INTO sender_addresses VALUES (10, 3), (11, 1);
    )");
    SQLite::Statement insert(db, "INSERT INTO messages VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    // Message 3 has date 0 and a sender without a row in sender_addresses, for the empty texts.
    // Message 5 would be the newest, and is unread and flagged, but it is deleted, so it must stay
    // out of every list and count.
    const qint64 rows[][11] = {
        // id, message_id, received, sent, read, flagged, size, deleted, subject, sender, mailbox
        {1, 9000000001LL, kMidnight, kMidnight - 5, 0, 0, 1200, 0, 1, 11, 1},
        {2, 9000000002LL, kMidnight - 1, kMidnight - 90, 1, 1, 3400, 0, 2, 10, 3},
        {3, 9000000003LL, 0, 0, 0, 0, 10, 0, 3, 0, 2},
        {4, 9000000004LL, kMidnight - 3 * 86400, 0, 1, 0, 10, 0, 4, 11, 4},
        {5, 9000000005LL, kMidnight + 5, 0, 0, 1, 10, 1, 1, 11, 1},
    };
    for (const auto &row : rows) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // has to come before the binds.
        insert.reset();
        // Statement parameters count from 1 and the array from 0, hence the shift by one below.
        for (int column = 0; column < 11; ++column)
            insert.bind(column + 1, static_cast<int64_t>(row[column]));
        insert.exec();
    }
    // Message 1 has two "to" recipients and one "cc"; the lists show it once.
    db.exec("INSERT INTO recipients VALUES (1, 1, 0), (1, 2, 0), (1, 3, 1), (2, 2, 0)");
}

// A failed reply is reported here and then read as an empty object, so the test goes on and its
// later comparisons run on empty values.
QJsonObject data(const BridgeResponse &response)
{
    EXPECT_TRUE(response.success) << (response.error ? qPrintable(*response.error) : "");
    return response.data.value_or(QJsonValue()).toObject();
}

// Keeps the order of the reply, so comparing with a list checks the sorting as well as the
// selection.
QList<qint64> ids(const QJsonObject &reply)
{
    QList<qint64> result;
    for (const QJsonValue &message : reply.value("messages").toArray())
        result.append(message.toObject().value("id").toInteger());
    return result;
}

class MailProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = home.filePath("Envelope Index");
        createIndex(path);
        provider = std::make_unique<MailProvider>(path);
    }

    // Empty parameters are sent as none at all, so call("get") tests a request without a params
    // object. Only ParamReader's refusals are caught; another exception would still fail the test.
    BridgeResponse call(const QString &cmd, const QJsonObject &params = {})
    {
        // A refused parameter is answered as the router answers it.
        try {
            return provider->handle(cmd, params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params));
        } catch (const ParamReader::Refusal &refusal) {
            return BridgeResponse::failure(QStringLiteral("mail"), QString::fromStdString(refusal.what()));
        }
    }

    TempHome home;
    QString path;
    // Declared after home and therefore destroyed before it, so the provider is gone by the time
    // the temporary home is.
    std::unique_ptr<MailProvider> provider;
};
}

TEST(MailboxUrlTest, AccountAndNameFromTheUrl)
{
    const struct { const char *url; const char *account; const char *name; } cases[] = {
        {"imap://ACC1/INBOX", "ACC1", "INBOX"},
        {"imap://ACC1/Archive%202024", "ACC1", "Archive 2024"},
        {"imap://ACC1/Bad%zz", "ACC1", "Bad%zz"},
        {"imap://ACC1/Bad%ff", "ACC1", "Bad%ff"}, // not UTF-8
        {"imap://ACC1/Trail%4", "ACC1", "Trail%4"},
        {"imap://ACC1/Parent/Child%C3%A9", "ACC1", "Child\xC3\xA9"},
        {"imap://ACC1", "", "imap://ACC1"},
        {"local://x/Sent", "", "local://x/Sent"},
        {"IMAP://ACC1/INBOX", "", "IMAP://ACC1/INBOX"},
        {"imap://ACC1/Folder/", "ACC1", ""},
    };
    for (const auto &c : cases) {
        const MailboxUrl parsed = MailboxUrl::parse(QString::fromUtf8(c.url));
        EXPECT_EQ(parsed.account, QString::fromUtf8(c.account)) << c.url;
        EXPECT_EQ(parsed.name, QString::fromUtf8(c.name)) << c.url;
    }
}

TEST(MailDateTextTest, UtcTextsAndEmptyBeforeOneSecond)
{
    EXPECT_EQ(MailDateText::format(1709647629), "2024-03-05T14:07:09Z");
    EXPECT_EQ(MailDateText::format(0), "");
    EXPECT_EQ(MailDateText::format(-5), "");
    // The cache stops growing at its limit; later values are still right.
    for (qint64 value = 1; MailDateText::cachedCount() < MailDateText::kCacheLimit; ++value)
        MailDateText::format(1000000000 + value);
    // 365 days after the epoch, as 1970 was no leap year. The loop formats only values above
    // 1000000000, so it cannot have stored this one.
    EXPECT_EQ(MailDateText::format(86400 * 365), "1971-01-01T00:00:00Z");
    EXPECT_EQ(MailDateText::cachedCount(), MailDateText::kCacheLimit);
}

TEST_F(MailProviderTest, MailboxesAndAccounts)
{
    const QJsonObject mailboxes = data(call("mailboxes"));
    // Seven mailboxes less the empty one; the unread total is 2 + 1 + 4 + 3 = 10.
    EXPECT_EQ(mailboxes.value("count").toInteger(), 6);
    EXPECT_EQ(mailboxes.value("total_unread").toInteger(), 10);
    QList<qint64> order;
    for (const QJsonValue &mailbox : mailboxes.value("mailboxes").toArray())
        order.append(mailbox.toObject().value("id").toInteger());
    // Most unread first: 4, 3, 2, 1, then the two mailboxes with none.
    EXPECT_EQ(order, (QList<qint64>{4, 5, 1, 3, 2, 6}));
    const QJsonObject archive = mailboxes.value("mailboxes").toArray().at(4).toObject();
    EXPECT_EQ(archive.value("name").toString(), "Archive 2024");
    EXPECT_EQ(archive.value("account").toString(), "ACC1");
    EXPECT_EQ(archive.value("url").toString(), "imap://ACC1/Archive%202024");

    // Non-IMAP mailboxes fall under the empty id, which sorts first; "Inbox"
    // counts as an inbox; without Mail's names every account goes by its id.
    const QJsonObject accounts = data(call("accounts"));
    // ACC3 has only the empty mailbox, so it does not appear as an account.
    EXPECT_EQ(accounts.value("count").toInteger(), 3);
    EXPECT_EQ(accounts.value("inbox_unread").toInteger(), 5);
    EXPECT_EQ(accounts.value("total_unread").toInteger(), 10);
    const QJsonArray list = accounts.value("accounts").toArray();
    // ACC2, for example, has 3 unread in "Inbox" and 1 in "O'Brien": 3 for the inbox, 4 in total,
    // over 2 mailboxes.
    const struct { const char *id; qint64 inbox, total, mailboxes; } expected[] = {
        {"", 0, 4, 1}, {"ACC1", 2, 2, 3}, {"ACC2", 3, 4, 2}};
    ASSERT_EQ(list.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject account = list.at(i).toObject();
        EXPECT_EQ(account.value("id").toString(), expected[i].id);
        EXPECT_EQ(account.value("name").toString(), expected[i].id);
        EXPECT_EQ(account.value("inbox_unread").toInteger(), expected[i].inbox) << expected[i].id;
        EXPECT_EQ(account.value("total_unread").toInteger(), expected[i].total) << expected[i].id;
        EXPECT_EQ(account.value("mailbox_count").toInteger(), expected[i].mailboxes) << expected[i].id;
    }
}

TEST_F(MailProviderTest, MessageListsDeduplicateAndFilter)
{
    const QJsonObject unread = data(call("unread"));
    // Messages 2 and 4 are read and 5 is deleted, which leaves these two.
    EXPECT_EQ(ids(unread), (QList<qint64>{1, 3}));
    EXPECT_EQ(unread.value("count").toInteger(), 2);
    const QJsonObject first = unread.value("messages").toArray().at(0).toObject();
    // Either of message 1's "to" rows may be the one kept, so both addresses pass.
    EXPECT_TRUE(QStringList({"ann@example.org", "bob@example.org"}).contains(first.value("sender_email").toString()));
    // The value does not fit in 32 bits, so a narrowing anywhere on the way would show here.
    EXPECT_EQ(first.value("message_id").toInteger(), 9000000001LL);
    EXPECT_EQ(first.value("mailbox").toString(), "INBOX");
    EXPECT_EQ(first.value("message_url").toString(), "message://1");
    EXPECT_EQ(first.value("date_received").toString(), MailDateText::format(kMidnight));
    EXPECT_FALSE(first.value("is_flagged").toBool());
    EXPECT_EQ(unread.value("messages").toArray().at(1).toObject().value("date_received").toString(), "");

    // Newest first; message 3, with date 0, comes last.
    EXPECT_EQ(ids(data(call("recent"))), (QList<qint64>{1, 2, 4, 3}));
    EXPECT_EQ(ids(data(call("flagged"))), (QList<qint64>{2}));

    // The limit cuts joined rows before duplicates are dropped, so a limit of 2 still yields
    // message 1 alone. A mailbox text is a LIKE pattern, where "%" matches every mailbox, and
    // mailbox_id wins when both are given: 3 finds message 2 although INBOX holds message 1.
    const struct { QJsonObject params; QList<qint64> ids; } cases[] = {
        {{{"limit", 0}}, {}},
        {{{"limit", 1}}, {1}},               // message 1's two rows fill the limit
        {{{"limit", 2}}, {1}},
        {{{"limit", -1}}, {1, 2, 4, 3}},     // negative: no limit
        {{{"limit", 1e15}}, {1, 2, 4, 3}},
        {{{"mailbox", "O'Brien"}}, {2}},
        {{{"mailbox", "%"}}, {1, 2, 4, 3}},
        {{{"mailbox", "inbox"}}, {1}},        // LIKE ignores ASCII case
        {{{"mailbox", "x' OR 1=1 --"}}, {}},
        {{{"mailbox_id", 3}, {"mailbox", "INBOX"}}, {2}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(data(call("recent", c.params))), c.ids) << QJsonDocument(c.params).toJson().constData();
    // A number of another kind is refused with the parameter's name.
    EXPECT_EQ(call("recent", {{"limit", "1"}}).error, "Invalid parameter: limit must be a whole number");
    EXPECT_EQ(call("recent", {{"limit", 1.5}}).error, "Invalid parameter: limit must be a whole number");
    // A mailbox_id of the wrong kind is refused even though a usable mailbox name stands beside
    // it.
    EXPECT_EQ(call("recent", {{"mailbox_id", "3"}, {"mailbox", "Sent"}}).error,
              "Invalid parameter: mailbox_id must be a whole number");
}

TEST_F(MailProviderTest, SearchMatchesSubjectSenderAndNameWithClientTextBound)
{
    // Results come newest first, so "100%" gives message 4 before the undated 3. "HELLO" finds
    // only message 1, as message 5 shares its subject but is deleted. The last two queries are
    // plain text that matches nothing.
    const struct { const char *query; QList<qint64> ids; } cases[] = {
        {"it's", {2}},
        {"it's%done", {2}},          // a quote and a wildcard together
        {"100%", {4, 3}},            // "%" matches anything, "1000" too
        {"100\\%", {3}},             // the subject comparison honours the escape
        {"o'hara", {2}},              // the sender's name, through the sender join
        {"ann@", {1, 4}},
        {"HELLO", {1}},
        {"x' OR '1'='1", {}},
        {"\") OR 1=1 --", {}},
    };
    for (const auto &c : cases) {
        const QJsonObject reply = data(call("search", {{"query", c.query}}));
        EXPECT_EQ(ids(reply), c.ids) << c.query;
        EXPECT_EQ(reply.value("query").toString(), QString::fromUtf8(c.query));
    }
    // All four remaining messages contain an "e" in the subject or sender, so the limit is what
    // leaves the newest alone.
    EXPECT_EQ(ids(data(call("search", {{"query", "e"}, {"limit", 1}}))), (QList<qint64>{1}));
    for (const QJsonObject &params : {QJsonObject{}, QJsonObject{{"query", ""}}})
        EXPECT_EQ(call("search", params).error, "query parameter required");
    EXPECT_EQ(call("search", {{"query", 5}}).error, "Invalid parameter: query must be a text");
}

TEST_F(MailProviderTest, GetReturnsTheDetailOrAClearError)
{
    const QJsonObject message = data(call("get", {{"id", 2}}));
    EXPECT_EQ(message.value("id").toInteger(), 2);
    EXPECT_EQ(message.value("subject").toString(), "it's done");
    // Bob is the recipient of message 2 and Carol its sender, so this shows that the detail
    // follows the sender tables.
    EXPECT_EQ(message.value("sender_email").toString(), "carol@example.org");
    EXPECT_EQ(message.value("sender_name").toString(), "Carol O'Hara");
    EXPECT_EQ(message.value("mailbox").toString(), "O'Brien");
    EXPECT_EQ(message.value("account").toString(), "ACC2");
    EXPECT_EQ(message.value("date_received").toString(), MailDateText::format(kMidnight - 1));
    EXPECT_EQ(message.value("date_sent").toString(), MailDateText::format(kMidnight - 90));
    EXPECT_TRUE(message.value("is_read").toBool());
    EXPECT_TRUE(message.value("is_flagged").toBool());
    EXPECT_EQ(message.value("size").toInteger(), 3400);
    EXPECT_EQ(message.value("message_url").toString(), "message://2");

    // A message without a sender row and a NULL subject reads as empty text.
    EXPECT_EQ(data(call("get", {{"id", 3}})).value("sender_email").toString(), "");
    EXPECT_EQ(call("get", {{"id", "42"}}).error, "Invalid parameter: id must be a whole number");
    EXPECT_EQ(call("get").error, "id parameter required");
    EXPECT_EQ(call("get", {{"id", 42}}).error, "Message not found: 42");
    // The cached statement is reset and rebound on reuse.
    EXPECT_EQ(data(call("get", {{"id", 1}})).value("subject").toString(), "Hello");
    EXPECT_EQ(call("bogus").error, "Unknown command: bogus");
}

TEST_F(MailProviderTest, StatsCountTodayFromLocalMidnight)
{
    const QJsonObject stats = data(call("stats"));
    EXPECT_EQ(stats.value("total_unread").toInteger(), 10);
    EXPECT_EQ(stats.value("inbox_unread").toInteger(), 5);
    // Counted from the message rows that are not deleted; the mailboxes' own total_count values
    // add up to 17.
    EXPECT_EQ(stats.value("total_messages").toInteger(), 4);
    EXPECT_EQ(stats.value("flagged_count").toInteger(), 1);
    EXPECT_EQ(stats.value("today_count").toInteger(), 1); // at midnight yes, a second before no
    EXPECT_EQ(stats.value("mailbox_count").toInteger(), 6);
    // A second request must give the same whole object, whatever the provider keeps between calls.
    EXPECT_EQ(data(call("stats")), stats);
}

TEST(MailProviderOpenTest, MissingIndexFailsEveryCommandUntilItAppears)
{
    TempHome home;
    const QString path = home.filePath("Mail/Envelope Index");
    MailProvider provider(path);
    // Even an unknown command gets the open error, so the database is opened before the command is
    // looked at.
    for (const char *cmd : {"stats", "mailboxes", "bogus"})
        EXPECT_EQ(provider.handle(cmd, std::nullopt).error, "Cannot open Mail database") << cmd;
    EXPECT_FALSE(QFileInfo::exists(path)); // opened read-only: nothing created
    QDir().mkpath(home.filePath("Mail"));
    createIndex(path);
    // The same provider object now succeeds: a failed open is not remembered.
    const BridgeResponse stats = provider.handle("stats", std::nullopt);
    EXPECT_TRUE(stats.success);
    EXPECT_EQ(data(stats).value("total_messages").toInteger(), 4);
}

TEST(MailProviderOpenTest, RouterReadsTheIndexNamedInBridgeJson)
{
    TempHome home;
    // The "~" has to resolve to the temporary home, where the index is created below.
    home.writeFile(".config/halvorn/bridge.json", R"({"mail_index_path": "~/mail/index.sqlite"})");
    QDir().mkpath(home.filePath("mail"));
    createIndex(home.filePath("mail/index.sqlite"));
    const QJsonObject reply =
        QJsonDocument::fromJson(Router().handle(R"({"module":"mail","cmd":"stats"})")).object();
    EXPECT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
    EXPECT_EQ(reply.value("data").toObject().value("flagged_count").toInteger(), 1);
}

// A negative limit means no limit: every one of 1,200 messages comes back.
TEST_F(MailProviderTest, NegativeLimitIsNoLimit)
{
    {
        // A second connection beside the provider's own; the inner block closes it before the
        // provider reads.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // One transaction spares 1,200 separate commits, and without the commit below the rows
        // would be rolled back.
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO messages VALUES (?,?,1000,0,1,0,10,0,1,11,1)");
        // Ids from 100 to 1299 stay clear of the five fixture messages.
        for (qint64 id = 100; id < 1300; ++id) {
            insert.reset();
            insert.bind(1, static_cast<int64_t>(id));
            insert.bind(2, static_cast<int64_t>(id));
            insert.exec();
        }
        transaction.commit();
    }
    // 1,200 new messages and the 4 that are not deleted; the search finds the 1,200 and message 1,
    // which share the subject "Hello".
    EXPECT_EQ(data(call("recent", {{"limit", -1}})).value("count").toInt(), 1204);
    EXPECT_EQ(data(call("search", {{"query", "Hello"}, {"limit", -5}})).value("count").toInt(), 1201);
    // Message 1 is one of two rows (two recipients), which counts against LIMIT.
    EXPECT_EQ(data(call("recent", {{"limit", 1100}})).value("count").toInt(), 1099);
}

} // namespace mail_provider_test

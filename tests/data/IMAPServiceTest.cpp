/*
 * Checks the mail records and IMAPService, which builds them from halvornd's replies. The first
 * tests need no daemon: they split folder ids into their parts and turn JSON into accounts and
 * back. The fixture then puts a scripted daemon on the client's socket path, so that both the
 * requests sent and the lists built from the replies can be compared. Single rows that can't be
 * used are skipped, while a refused or misshapen reply gives an empty list and a log line. The
 * failure tests at the end reuse the fixture with one fixed reply per case.
 */
#include "LogCapture.h"
#include "support/QtPrinters.h"
#include "ScriptedDaemon.h"
#include "data/HalvornClient.h"
#include "data/mail/IMAPLinkedFolder.h"
#include "data/mail/IMAPService.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using Parts = IMAPLinkedFolder::Parts;

// An expected value of nullopt means that the id must be refused.
struct ParseCase {
    const char *id;
    std::optional<Parts> expected;
};

// Found by gtest through the argument's namespace, so it has to stay in the same one as ParseCase;
// failures then show the id and not raw bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.id << '"';
}

class ParseId : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseId, SplitsAtTheFirstTwoColonsSkippingEmptyPieces)
{
    const auto parts = IMAPLinkedFolder::parseId(QString::fromUtf8(GetParam().id));
    // Stops the test when only one side has a value, so the comparisons below can read through
    // both.
    ASSERT_EQ(parts.has_value(), GetParam().expected.has_value());
    if (parts) {
        EXPECT_EQ(parts->server, GetParam().expected->server);
        EXPECT_EQ(parts->username, GetParam().expected->username);
        EXPECT_EQ(parts->mailbox, GetParam().expected->mailbox);
    }
}

Parts parts(const char *server, const char *user, const char *mailbox)
{
    return Parts{QString::fromUtf8(server), QString::fromUtf8(user), QString::fromUtf8(mailbox)};
}

// Empty pieces are skipped only until server and user are found: "mx::me:INBOX" loses the empty
// piece between its colons and gives mx, me and INBOX. ":me:INBOX" is left with just two pieces
// once the leading one is dropped, and "mx:me:" has nothing after the second colon, so neither is
// an id.
INSTANTIATE_TEST_SUITE_P(
    Ids, ParseId,
    ::testing::Values(ParseCase{"imap.example.org:anna@example.org:INBOX",
                                parts("imap.example.org", "anna@example.org", "INBOX")},
                      ParseCase{"mx:me:Projects:2024", parts("mx", "me", "Projects:2024")},
                      ParseCase{"mx:me:Projects/2024", parts("mx", "me", "Projects/2024")},
                      ParseCase{"::mx:me:INBOX", parts("mx", "me", "INBOX")},
                      ParseCase{"mx::me:INBOX", parts("mx", "me", "INBOX")},
                      // Past the second split the rest is taken whole, colons and all.
                      ParseCase{"mx:me::INBOX", parts("mx", "me", ":INBOX")},
                      // A server with a port is not given back whole.
                      ParseCase{"host:993:me:INBOX", parts("host", "993", "me:INBOX")},
                      ParseCase{"mx:me", std::nullopt},
                      ParseCase{"mx:me:", std::nullopt},
                      ParseCase{":me:INBOX", std::nullopt},
                      ParseCase{"mx", std::nullopt},
                      ParseCase{"", std::nullopt}));

TEST(IMAPRecords, AccountDefaultsAndDisplayName)
{
    // Server and user name are the only fields given; the port, the use of SSL and the absent
    // optionals come from the defaults.
    const auto bare = IMAPAccount::fromReply(QJsonObject{{"server", "mx.example.org"}, {"username", "anna"}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->port, 993);
    EXPECT_TRUE(bare->useSSL);
    EXPECT_FALSE(bare->name);
    EXPECT_FALSE(bare->keychainServer);
    // A user name without an @ is completed with the server, so that accounts of the same user on
    // different servers can be told apart.
    EXPECT_EQ(bare->displayName(), QStringLiteral("anna@mx.example.org"));
    EXPECT_EQ(bare->id(), QStringLiteral("mx.example.org:anna"));

    const auto address = IMAPAccount::fromReply(QJsonObject{
        {"server", "mx"}, {"username", "bo@example.org"}, {"name", ""}, {"port", 143}, {"use_ssl", false}});
    ASSERT_TRUE(address);
    // The empty name counts as no name, and as the user name is already an address, it is shown
    // without the server.
    EXPECT_EQ(address->displayName(), QStringLiteral("bo@example.org"));
    EXPECT_EQ(address->port, 143);
    EXPECT_FALSE(address->useSSL);
    EXPECT_EQ(IMAPAccount::fromReply(QJsonObject{{"server", "mx"}, {"username", "bo"}, {"name", "Work"}})->displayName(),
              QStringLiteral("Work"));

    // A user name that is missing or not a string makes the row unusable; there is no default for
    // it.
    EXPECT_FALSE(IMAPAccount::fromReply(QJsonObject{{"server", "mx"}}));
    EXPECT_FALSE(IMAPAccount::fromReply(QJsonObject{{"server", "mx"}, {"username", 5}}));

    // The record's own form round-trips and leaves out absent optionals.
    const QJsonObject json = bare->toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("name")));
    EXPECT_EQ(IMAPAccount::fromJson(json), bare);
    // Stricter than fromReply: the same two fields are enough for a reply, but the record's own
    // form must hold the port and the SSL flag as well.
    EXPECT_FALSE(IMAPAccount::fromJson(QJsonObject{{"server", "mx"}, {"username", "anna"}}));
}

// Equality covers the counts while the id does not, so a changed unread count makes a different
// value that is still found under the same id.
TEST(IMAPRecords, LinkedFoldersWithOtherCountsDifferButShareTheirId)
{
    const IMAPAccount account{QStringLiteral("mx"), 993, QStringLiteral("me"), true, std::nullopt, std::nullopt};
    const IMAPLinkedFolder a{account, IMAPMailbox{QStringLiteral("INBOX"), 1, 10}};
    const IMAPLinkedFolder b{account, IMAPMailbox{QStringLiteral("INBOX"), 2, 10}};
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.id(), QStringLiteral("mx:me:INBOX"));
}

// Replies shaped as halvornd's mail module answers.
const QJsonArray accounts{
    QJsonObject{{"server", "mx.one"}, {"port", 993}, {"username", "anna"}, {"use_ssl", true}, {"name", "One"}},
    QJsonObject{{"server", "mx.two"}, {"port", 993}, {"username", "bo@two"}, {"use_ssl", true}, {"name", ""},
                {"keychain_server", "imap.two"}},
    QJsonObject{{"username", "no-server"}},
};

// Wraps the rows in the object that halvornd answers with, as the mailbox reply is not a bare
// array.
QJsonObject mailboxes(const QJsonArray &rows)
{
    return QJsonObject{{"mailboxes", rows}};
}

// The script knows the account list and the mailboxes of mx.one; any other request fails. So
// mx.two is listed as an account but has no readable mailboxes in the tests that keep this script.
class IMAPServiceTest : public ::testing::Test
{
protected:
    TempHome home;
    ScriptedDaemon daemon{HalvornClient::socketPath(), [](const QJsonObject &request) {
                              const QString cmd = request.value("cmd").toString();
                              const QJsonObject params = request.value("params").toObject();
                              if (cmd == "imap_accounts")
                                  return ScriptedDaemon::success(accounts);
                              if (cmd == "imap_mailboxes" && params.value("server").toString() == "mx.one")
                                  return ScriptedDaemon::success(mailboxes(
                                      {QJsonObject{{"name", "INBOX"}, {"unread_count", 3}, {"total_count", 40}},
                                       QJsonObject{{"name", "Projects:2024"}, {"unread_count", -2}},
                                       QJsonObject{{"unread_count", 9}}}));
                              return ScriptedDaemon::failure("Password not found for bo@two@mx.two");
                          }};

    void SetUp() override { ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString(); }
};

TEST_F(IMAPServiceTest, AccountsAreReadFromAnUnparameterisedRequest)
{
    const QList<IMAPAccount> read = IMAPService::getAccounts();
    ASSERT_EQ(read.size(), 2);   // the row without a server is skipped
    EXPECT_EQ(read[0].displayName(), QStringLiteral("One"));
    // The second account has an empty name, so its user name stands in; it holds an @ and is shown
    // as it is.
    EXPECT_EQ(read[1].displayName(), QStringLiteral("bo@two"));
    EXPECT_EQ(read[1].keychainServer, QStringLiteral("imap.two"));
    ASSERT_EQ(daemon.requests().size(), 1);
    // The whole request is compared, so an added "params" key, even an empty one, would fail here.
    EXPECT_EQ(daemon.requests()[0], (QJsonObject{{"module", "mail"}, {"cmd", "imap_accounts"}}));
}

TEST_F(IMAPServiceTest, MailboxRequestCarriesTheKeychainServerOnlyWhenSet)
{
    const QList<IMAPAccount> read = IMAPService::getAccounts();
    // Drops the accounts request, so that indexes 0 and 1 below are the two mailbox requests.
    daemon.clearRequests();
    const QList<IMAPMailbox> boxes = IMAPService::getMailboxes(read[0]);
    // This one is answered with a failure; it is made only for the request it sends.
    IMAPService::getMailboxes(read[1]);
    const auto requests = daemon.requests();
    ASSERT_EQ(requests.size(), 2);
    // An account without a keychain server must leave the key out altogether and not send it empty
    // or null.
    EXPECT_EQ(requests[0].value("params").toObject(),
              (QJsonObject{{"server", "mx.one"}, {"username", "anna"}, {"port", 993}, {"use_ssl", true}}));
    EXPECT_EQ(requests[1].value("params").toObject(),
              (QJsonObject{{"server", "mx.two"}, {"username", "bo@two"}, {"port", 993}, {"use_ssl", true},
                           {"keychain_server", "imap.two"}}));

    // A negative count does not fit and reads as 0; an entry without a name is skipped.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], (IMAPMailbox{QStringLiteral("INBOX"), 3, 40}));
    // The total was not in the row at all and reads as 0 as well. The name keeps its colon.
    EXPECT_EQ(boxes[1], (IMAPMailbox{QStringLiteral("Projects:2024"), 0, 0}));
}

TEST_F(IMAPServiceTest, LinkedFoldersAndUnreadCountsFollowExactMatches)
{
    // The failing account contributes nothing; the other is still listed.
    const QList<IMAPLinkedFolder> folders = IMAPService::getAllLinkedFolders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].id(), QStringLiteral("mx.one:anna:INBOX"));
    EXPECT_EQ(folders[1].id(), QStringLiteral("mx.one:anna:Projects:2024"));

    EXPECT_EQ(IMAPService::getUnreadCount(QStringLiteral("mx.one:anna:INBOX")), 3);
    // Neither the mailbox nor the user name is matched without regard to case; an id that matches
    // nothing counts as 0 unread, not as an error.
    EXPECT_EQ(IMAPService::getUnreadCount(QStringLiteral("mx.one:anna:inbox")), 0);
    EXPECT_EQ(IMAPService::getUnreadCount(QStringLiteral("mx.one:Anna:INBOX")), 0);
    // The mailbox name holds a colon itself, so this works only because the id is split at its
    // first two colons and no further.
    EXPECT_EQ(IMAPService::getLinkedFolder(QStringLiteral("mx.one:anna:Projects:2024"))->mailbox.name,
              QStringLiteral("Projects:2024"));

    const auto withUnread = IMAPService::getAccountsWithUnread();
    // Unlike the folder list above, this one keeps the account whose mailboxes failed.
    ASSERT_EQ(withUnread.size(), 2);
    EXPECT_EQ(withUnread[0].first.server, QStringLiteral("mx.one"));
    // The sum over its mailboxes: 3 for INBOX and 0 for the negative count.
    EXPECT_EQ(withUnread[0].second, 3);
    EXPECT_EQ(withUnread[1].second, 0);   // its mailboxes could not be read

    // Cleared so that an empty list afterwards proves that the malformed id was turned down before
    // anything was sent.
    daemon.clearRequests();
    EXPECT_EQ(IMAPService::getUnreadCount(QStringLiteral("mx.one:anna")), 0);
    EXPECT_TRUE(daemon.requests().isEmpty());   // an id that does not parse asks nothing
}

TEST_F(IMAPServiceTest, UnreadMessagesTakeTheirDefaultsFromTheRequest)
{
    // Five rows, of which two can be used. The others lack a uid, lack a subject, or have the uid
    // 4294967296, which is 2 to the power of 32 and so one more than an unsigned 32-bit number can
    // hold.
    daemon.setScript([](const QJsonObject &) {
        return ScriptedDaemon::success(QJsonObject{
            {"messages",
             QJsonArray{QJsonObject{{"uid", 42}, {"subject", "Hello"}, {"from", "Cy"}, {"from_email", "cy@x"},
                                    {"date", 1767225600}, {"message_id", "<m1@x>"}},
                        QJsonObject{{"uid", 43}, {"subject", "Bare"}, {"account", "other"}, {"mailbox", "Sent"}},
                        QJsonObject{{"subject", "No uid"}},
                        QJsonObject{{"uid", 44}},
                        QJsonObject{{"uid", 4294967296LL}, {"subject", "Too big"}}}}});
    });
    // The name differs from the user name in its capital letter, so the checks below can tell
    // which of the two was used.
    const IMAPAccount account{QStringLiteral("mx"), 993, QStringLiteral("anna"), true, QStringLiteral("Anna"),
                              std::nullopt};
    const QList<IMAPMessage> messages = IMAPService::getUnread(account, QStringLiteral("INBOX"), 5);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].account, QStringLiteral("anna"));   // the user name, not the display name
    EXPECT_EQ(messages[0].mailbox, QStringLiteral("INBOX"));
    EXPECT_EQ(messages[0].date, 1767225600);
    EXPECT_EQ(messages[0].messageID, QStringLiteral("<m1@x>"));
    EXPECT_EQ(messages[0].id(), QStringLiteral("anna:INBOX:42"));
    // Values in the row win; the account and mailbox of the request only fill in what the row
    // leaves out.
    EXPECT_EQ(messages[1].account, QStringLiteral("other"));
    EXPECT_EQ(messages[1].mailbox, QStringLiteral("Sent"));
    // A missing sender becomes an empty string, while a missing message id stays absent.
    EXPECT_EQ(messages[1].from, QString());
    EXPECT_FALSE(messages[1].messageID);
    EXPECT_EQ(IMAPMessage::fromJson(messages[0].toJson()), messages[0]);
    // The mailbox and the limit are added to the same account fields that the mailbox request
    // sends.
    EXPECT_EQ(daemon.requests().last().value("params").toObject(),
              (QJsonObject{{"server", "mx"}, {"username", "anna"}, {"port", 993}, {"use_ssl", true},
                           {"mailbox", "INBOX"}, {"limit", 5}}));
}

// One refused or misshapen reply, the reader to call on it, and the log line to expect. The call
// gives back only the size of its list, so readers with different element types fit the same
// signature. The name becomes part of the test's name, so it may hold only letters and digits.
struct FailureCase {
    const char *name;
    QJsonObject reply;
    std::function<qsizetype()> call;
    const char *line;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the daemon from IMAPServiceTest and adds the parameter; the plain fixture stays usable
// with TEST_F.
class IMAPServiceFailure : public IMAPServiceTest, public ::testing::WithParamInterface<FailureCase>
{
};

// Kept at namespace scope so that the lambdas in the cases below can use it without a capture.
const IMAPAccount someAccount{QStringLiteral("mx"), 993, QStringLiteral("anna"), true, std::nullopt, std::nullopt};

TEST_P(IMAPServiceFailure, GivesAnEmptyListAndOneLine)
{
    // Copied into the script, so that the daemon's replies depend on nothing outside the lambda.
    const QJsonObject reply = GetParam().reply;
    daemon.setScript([reply](const QJsonObject &) { return reply; });
    // Created before the call, as the line to look for is logged during it.
    LogCapture logs;
    EXPECT_EQ(GetParam().call(), 0);
    // The whole line has to match, but other lines may stand beside it; on failure all captured
    // lines are printed.
    EXPECT_TRUE(logs.lines().contains(QString::fromUtf8(GetParam().line))) << logs.lines().join('\n').toStdString();
}

// Each of the three readers is given a refused request and a reply of the wrong shape, and the two
// are logged differently. "No response" also covers a daemon that did answer, but with a failure.
// In MailboxesNotObjects the outer shape is right and only the entry is wrong: a bare string where
// an object is needed. That is reported as a parse failure, unlike an object without a name, which
// is skipped.
INSTANTIATE_TEST_SUITE_P(
    Replies, IMAPServiceFailure,
    ::testing::Values(
        FailureCase{"AccountsRefused", ScriptedDaemon::failure("Mail is off"),
                    [] { return IMAPService::getAccounts().size(); },
                    "IMAPService: Failed to get accounts - no response"},
        FailureCase{"AccountsNotAList", ScriptedDaemon::success(QJsonObject{{"accounts", QJsonArray{}}}),
                    [] { return IMAPService::getAccounts().size(); },
                    "IMAPService: Failed to parse accounts - expected array, got Dictionary"},
        FailureCase{"MailboxesRefused", ScriptedDaemon::failure("Password not found"),
                    [] { return IMAPService::getMailboxes(someAccount).size(); },
                    "IMAPService: Failed to get mailboxes - no response"},
        FailureCase{"MailboxesNotObjects", ScriptedDaemon::success(QJsonObject{{"mailboxes", QJsonArray{"INBOX"}}}),
                    [] { return IMAPService::getMailboxes(someAccount).size(); },
                    "IMAPService: Failed to parse mailboxes for anna"},
        FailureCase{"UnreadRefused", ScriptedDaemon::failure("Login failed"),
                    [] { return IMAPService::getUnread(someAccount, QStringLiteral("INBOX"), 5).size(); },
                    "IMAPService: Failed to get unread - no response"},
        FailureCase{"UnreadWithoutMessages", ScriptedDaemon::success(QJsonArray{}),
                    [] { return IMAPService::getUnread(someAccount, QStringLiteral("INBOX"), 5).size(); },
                    "IMAPService: Failed to parse unread for anna:INBOX"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

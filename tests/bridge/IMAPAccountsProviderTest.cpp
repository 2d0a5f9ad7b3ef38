/*
 * Tests the listing of IMAP accounts merged from a JSON file and the keyring, and the order in
 * which a password is looked up. SetUp builds the tag and tries the keyring, skipping the test
 * where none answers. The store helpers put entries into the keyring and note them, so that
 * TearDown can remove them again. ownAccounts() cuts the listing down to entries carrying the tag,
 * without which parallel tests would see each other's accounts.
 */
#include "bridge/IMAPAccountsProvider.h"
#include "platform/ParamReader.h"
#include "bridge/SecretStore.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
// These tests use the Secret Service of the test session (a throw-away
// gnome-keyring that scripts/test.sh starts). Test cases run in parallel on
// one keyring, so each names its servers and users with its own tag and
// reads back only what carries it.
class IMAPAccountsProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no D-Bus session bus: run through scripts/test.sh, which starts a keyring";
        // Process id and test name together, for example "-4711-PasswordLookupOrder", so two runs
        // of the same test on one keyring stay apart as well.
        tag = QStringLiteral("-%1-%2").arg(QCoreApplication::applicationPid())
                  .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QString error;
        // A bus address alone does not prove that a keyring answers, so an entry is really stored.
        // It is removed again at once, as TearDown knows nothing of it.
        if (!SecretStore::storeGenericPassword("halvorn-test-probe", tag, "probe", &error))
            GTEST_SKIP() << "no Secret Service answering on the session bus: " << error.toStdString();
        SecretStore::clearGenericPassword("halvorn-test-probe", tag);
    }

    void TearDown() override
    {
        // Host, account and protocol, in the order storeInternet() noted them. The port is not
        // needed to find the entry.
        for (const auto &item : internet)
            SecretStore::clearInternetPassword(item[0], item[1], item[2]);
        for (const auto &item : generic)
            SecretStore::clearGenericPassword(item[0], item[1]);
    }

    // Gives names such as "work-4711-PasswordLookupOrder.example". ownAccounts() looks for the tag
    // in the server name, so a listed account must carry it there.
    QString server(const char *name) const { return QString::fromLatin1(name) + tag + ".example"; }
    QString user(const char *name) const { return QString::fromLatin1(name) + tag; }

    // An ASSERT in a helper ends only the helper, so the test itself goes on after a failed store.
    // The entry is noted after it was stored, which keeps TearDown to what is really there.
    void storeInternet(const QString &host, const QString &account, const QString &protocol, int port,
                       const QString &password = QStringLiteral("secret"))
    {
        QString error;
        ASSERT_TRUE(SecretStore::storeInternetPassword(host, account, protocol, port, password, &error))
            << error.toStdString();
        internet.append({host, account, protocol});
    }

    void storeGeneric(const QString &service, const QString &account, const QString &password)
    {
        ASSERT_TRUE(SecretStore::storeGenericPassword(service, account, password));
        generic.append({service, account});
    }

    // The accounts file is looked for in this test's own home, and an empty params object is sent
    // as no parameters.
    BridgeResponse call(const QString &cmd, const QJsonObject &params = {}) const
    {
        // A refused parameter is answered as the router answers it.
        try {
            return IMAPAccountsProvider(home.filePath(".config/halvorn/imap-accounts.json"))
                .handle(cmd, params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params));
        } catch (const ParamReader::Refusal &refusal) {
            return BridgeResponse::failure(QStringLiteral("imap_accounts"), QString::fromStdString(refusal.what()));
        }
    }

    // The listed accounts that belong to this test, in reply order.
    QList<QJsonObject> ownAccounts() const
    {
        const BridgeResponse response = call("list");
        EXPECT_TRUE(response.success);
        const QJsonObject data = response.data->toObject();
        const QJsonArray accounts = data.value("accounts").toArray();
        // Compared before filtering: the count covers the whole reply, including accounts of other
        // tests.
        EXPECT_EQ(data.value("count").toInteger(), accounts.size());
        QList<QJsonObject> own;
        for (const QJsonValue &account : accounts)
            if (account.toObject().value("server").toString().contains(tag))
                own.append(account.toObject());
        return own;
    }

    TempHome home;
    QString tag;
    // Host, account and protocol of each stored entry.
    QList<QStringList> internet;
    // Service and account of each stored entry.
    QList<QStringList> generic;
};

// Gives the first match, or an empty object, so a missing account shows up as wrong values in the
// checks that follow. It does not notice duplicates; the size check in the test does.
QJsonObject byServer(const QList<QJsonObject> &accounts, const QString &server)
{
    for (const QJsonObject &account : accounts)
        if (account.value("server").toString() == server)
            return account;
    return {};
}
}

TEST_F(IMAPAccountsProviderTest, ListMergesFileAndKeychainWithoutDuplicates)
{
    // The first entry carries a key the reply must leave out, "extra". The second has a null name,
    // for which the username must stand in.
    const QJsonArray file{
        QJsonObject{{"server", server("work")}, {"port", 993}, {"username", user("me")}, {"name", "Work"},
                    {"use_ssl", true}, {"keychain_server", "kc.example"}, {"extra", 1}},
        QJsonObject{{"server", server("plain")}, {"port", 143}, {"username", user("you")}, {"use_ssl", false},
                    {"name", QJsonValue()}},
    };
    home.writeFile(".config/halvorn/imap-accounts.json", QJsonDocument(file).toJson());
    storeInternet(server("work"), user("me"), "imap", 993);      // the file's account wins
    storeInternet(server("noport"), user("a"), "imap", -1);       // 993, TLS
    storeInternet(server("starttls"), user("b"), "imap", 143);
    storeInternet(server("starttls"), user("b"), "imaps", 993);   // same account under IMAPS: dropped
    storeInternet(server("tls"), user("c"), "imaps", 1993);
    // A stored port of 0 is passed on as it is, with TLS, and not replaced by 993 as a missing
    // port is.
    storeInternet(server("zero"), user("d"), "imap", 0);
    // This host and the next contain a service type label, "._tcp" or "._rfb", and must not be
    // listed as mail servers.
    storeInternet("printer" + tag + "._tcp.local", user("e"), "imap", 993);
    storeInternet("screen" + tag + "._rfb.example", user("f"), "imap", 993);

    const QList<QJsonObject> accounts = ownAccounts();
    // Two accounts from the file and four of the eight stored in the keyring. The repeated work
    // account, the second starttls entry and the two service names drop out.
    ASSERT_EQ(accounts.size(), 6);
    EXPECT_EQ(accounts.at(0), (QJsonObject{{"server", server("work")}, {"port", 993}, {"username", user("me")},
                                           {"name", "Work"}, {"use_ssl", true}, {"keychain_server", "kc.example"}}));
    EXPECT_EQ(accounts.at(1), (QJsonObject{{"server", server("plain")}, {"port", 143}, {"username", user("you")},
                                           {"name", user("you")}, {"use_ssl", false}}));
    // In these rows only port 143 means no TLS; 0 and 1993 both count as TLS.
    const struct { const char *server; qint64 port; bool ssl; } keychain[] = {
        {"noport", 993, true}, {"starttls", 143, false}, {"tls", 1993, true}, {"zero", 0, true}};
    for (const auto &k : keychain) {
        // Skips the two accounts from the file, which come first. The keyring accounts are looked
        // up by server, so their order is left open.
        const QJsonObject account = byServer(accounts.mid(2), server(k.server));
        EXPECT_EQ(account.value("port").toInteger(), k.port) << k.server;
        EXPECT_EQ(account.value("use_ssl").toBool(), k.ssl) << k.server;
        EXPECT_EQ(account.value("name"), account.value("username")) << k.server;
        EXPECT_FALSE(account.contains("keychain_server")) << k.server;
    }
}

TEST_F(IMAPAccountsProviderTest, OneBadEntryDiscardsTheFileButNotTheKeychain)
{
    storeInternet(server("kept"), user("k"), "imap", 993);
    // Stands beside a broken entry in three of the files, before or after it. It must not be
    // listed either, which shows that the whole file is dropped and not just the bad entry.
    const QJsonObject good{{"server", server("file")}, {"port", 993}, {"username", user("u")}, {"use_ssl", true}};
    QJsonObject noSSL = good;
    noSSL.remove("use_ssl");
    QJsonObject portText = good;
    portText["port"] = "993";
    QJsonObject nameNumber = good;
    nameNumber["name"] = 5;
    // In turn: a required field missing, a port given as text, a name given as a number, an object
    // where an array is expected, and JSON that breaks off.
    const QByteArray files[] = {
        QJsonDocument(QJsonArray{good, noSSL}).toJson(),
        QJsonDocument(QJsonArray{portText, good}).toJson(),
        QJsonDocument(QJsonArray{good, nameNumber}).toJson(),
        QJsonDocument(good).toJson(),
        "[{\"server\": ",
    };
    for (const QByteArray &contents : files) {
        home.writeFile(".config/halvorn/imap-accounts.json", contents);
        ::testing::internal::CaptureStdout();
        // Only the listing runs while stdout is captured; the log is fetched before the checks, so
        // their own messages are not swallowed.
        const QList<QJsonObject> accounts = ownAccounts();
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("] Failed to parse imap-accounts.json: "), std::string::npos) << contents.constData();
        ASSERT_EQ(accounts.size(), 1) << contents.constData();
        EXPECT_EQ(accounts.at(0).value("server").toString(), server("kept"));
    }
    // A missing file is silent.
    QFile::remove(home.filePath(".config/halvorn/imap-accounts.json"));
    ::testing::internal::CaptureStdout();
    // The keyring account is still listed without the file, and nothing may be logged.
    EXPECT_EQ(ownAccounts().size(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(IMAPAccountsProviderTest, PasswordLookupOrder)
{
    storeInternet("kc" + tag + ".example", user("me"), "imaps", 993, "from-keychain-server");
    storeInternet(server("plain"), user("me"), "imap", 993, "from-server");
    storeInternet(server("plain"), user("other"), "imaps", 993, "from-imaps");
    storeGeneric("proton_imap", user("bridge"), "from-bridge");

    // Turns a reply into one string, the password or "error: " with the message, so a single table
    // can hold both outcomes.
    const auto password = [&](const QJsonObject &params) {
        const BridgeResponse response = call("get_password", params);
        return response.success ? response.data->toObject().value("password").toString()
                                : QStringLiteral("error: ") + response.error.value_or(QString());
    };
    const QString kc = "kc" + tag + ".example";
    const struct { QJsonObject params; QString expected; } cases[] = {
        {{{"server", server("plain")}, {"username", user("me")}, {"keychain_server", kc}}, "from-keychain-server"},
        {{{"server", server("plain")}, {"username", user("me")}, {"keychain_server", "none.example"}}, "from-server"},
        {{{"server", server("plain")}, {"username", user("me")}, {"keychain_server", 7}},
         "error: Invalid parameter: keychain_server must be a text"},
        {{{"server", server("plain")}, {"username", user("other")}}, "from-imaps"},
        {{{"server", server("gone")}, {"username", user("me")}, {"keychain_server", "none.example"}},
         "error: Password not found for " + user("me") + "@none.example"},
        {{{"server", server("gone")}, {"username", user("me")}},
         "error: Password not found for " + user("me") + "@" + server("gone")},
        {{{"server", "localhost"}, {"username", user("bridge")}}, "from-bridge"},
        {{{"server", "127.0.0.1"}, {"username", user("bridge")}}, "from-bridge"},
        {{{"server", "LOCALHOST"}, {"username", user("bridge")}},
         "error: Password not found for " + user("bridge") + "@LOCALHOST"},
        {{{"server", "::1"}, {"username", user("bridge")}}, "error: Password not found for " + user("bridge") + "@::1"},
        {{{"server", server("plain")}}, "error: server and username required"},
        {{{"server", 5}, {"username", user("me")}}, "error: Invalid parameter: server must be a text"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(password(c.params), c.expected) << QJsonDocument(c.params).toJson().constData();
    // With no parameters at all the answer is the same as with a missing username.
    EXPECT_EQ(call("get_password").error, "server and username required");
    EXPECT_EQ(call("delete").error, "Unknown command: delete");
}

/*
 * Runs halvornd's mail commands end to end: requests go in as JSON, the daemon asks halvorn-bridge
 * for accounts and passwords, then reads mail from a Dovecot on loopback. The fixture starts the
 * keyring and a filled server in SetUp; a test then writes the account file, stores its passwords
 * and starts the daemons, in that order, so that both find everything in place. Tests judge the
 * JSON replies, and also what the daemons leave behind: their logs, their mapped libraries,
 * Dovecot's log and the flags in its maildirs. The TLS test stands outside the fixture, whose
 * server is plain.
 */
#include "DovecotServer.h"
#include "PrivateKeyring.h"
#include "support/QtPrinters.h"

#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Header values go in exactly as given, so a caller that wants non-ASCII text must pass it already
// encoded. `id` comes without angle brackets; they are added here and are expected to be gone
// again in the reply's message_id.
QByteArray message(const QByteArray &from, const QByteArray &subject, const QByteArray &date, const QByteArray &id)
{
    return "From: " + from + "\r\nTo: ann@example.org\r\nSubject: " + subject + "\r\nDate: " + date
           + "\r\nMessage-ID: <" + id + ">\r\n\r\nHello.\r\n";
}

// End to end: our halvorn-bridge serves the accounts and the passwords from
// a keyring of the test's own, our halvornd reads a Dovecot on loopback.
class MailModuleTest : public ::testing::Test
{
protected:
    // The keyring comes first because its start() points DBUS_SESSION_BUS_ADDRESS at the private
    // bus, which the daemons started later inherit. Users have to be added before Dovecot starts.
    // A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(keyring.start(&error)) << error.toStdString();
        // A random 64-bit number in hex makes the password unlike anything else in a log, so
        // finding it there can only be a leak.
        password = QStringLiteral("Pw-%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
        for (const char *user : {"ann", "cleo", "dan"})
            dovecot.addUser(QString::fromLatin1(user), password);
        // INBOX: one read, three unread; Projects: one of two unread;
        // Entwürfe (stored under its IMAP name): one read.
        dovecot.addMessage("ann", {}, message("Bob <bob@example.org>", "Old news", "Sun, 30 Nov 2025 08:00:00 +0000", "m1@x"), true);
        // Both headers are encoded words in different character sets: the name is base64 of the
        // UTF-8 "Jørgen", the subject is Q-coded Latin-1, where =F8 is "ø" and the underscore a
        // space. The date carries an offset, so 10:00 +0100 must come back as 09:00 UTC.
        dovecot.addMessage("ann", {}, message("=?UTF-8?B?SsO4cmdlbg==?= <jorgen@example.dk>",
                                              "=?ISO-8859-1?Q?Hej_s=F8ster?=", "Mon, 1 Dec 2025 10:00:00 +0100", "m2@x"), false);
        // An encoded word in the middle of plain text, and a sender with an address but no name.
        dovecot.addMessage("ann", {}, message("carol@example.org", "Plain =?UTF-8?Q?caf=C3=A9?= talk",
                                              "Tue, 2 Dec 2025 09:30:00 -0500", "m3@x"), false);
        // The quotes are needed: without them the comma would split the name into two addresses.
        // Added last to the INBOX in SetUp, this message also has the highest UID there.
        dovecot.addMessage("ann", {}, message("\"Dee, D.\" <dee@example.org>", "Newest", "Wed, 3 Dec 2025 12:00:00 +0000", "m4@x"), false);
        dovecot.addMessage("ann", ".Projects", message("Bob <bob@example.org>", "Plan", "Wed, 3 Dec 2025 12:00:00 +0000", "p1@x"), false);
        dovecot.addMessage("ann", ".Projects", message("Bob <bob@example.org>", "Plan 2", "Wed, 3 Dec 2025 13:00:00 +0000", "p2@x"), true);
        // "&APw-" is "ü" in IMAP's modified UTF-7: the two bytes 00 FC of U+00FC in base64 without
        // padding, between "&" and "-".
        dovecot.addMessage("ann", ".Entw&APw-rfe", message("Ann <ann@example.org>", "Draft", "Wed, 3 Dec 2025 13:00:00 +0000", "d1@x"), true);
        ASSERT_TRUE(dovecot.start(&error)) << error.toStdString();
    }

    // Replaces the whole account file, so it is called once with all of a test's accounts, before
    // startDaemons().
    void writeAccounts(const QJsonArray &accounts)
    {
        ASSERT_TRUE(home.writeFile(".config/halvorn/imap-accounts.json", QJsonDocument(accounts).toJson()));
    }

    // An entry for the account file. Optional keys are left out instead of being written as false
    // or empty, so the cleo case tests an entry that does not mention allow_insecure at all.
    QJsonObject account(const QString &user, int port, bool allowInsecure = true, const QString &name = {}) const
    {
        QJsonObject o{{"server", "127.0.0.1"}, {"port", port}, {"username", user}, {"use_ssl", false}};
        if (allowInsecure)
            o.insert("allow_insecure", true);
        if (!name.isEmpty())
            o.insert("name", name);
        return o;
    }

    // The item carries protocol "imap" and Dovecot's port, matching what account() writes for the
    // plain server. An account on another port, or one that uses TLS, has to store its item
    // through the keyring directly.
    void storePassword(const QString &user, const QString &secret, const QString &server = "127.0.0.1")
    {
        QString error;
        ASSERT_TRUE(keyring.storeInternetPassword(server, user, "imap", dovecot.port(), secret, &error)) << error.toStdString();
    }

    // The bridge must be ready before halvornd starts, so that the first mail request finds it.
    // Without a bridge the pointer stays null, which expectNoPasswordInLogs() allows for. A failed
    // assertion leaves only this helper, not the test that called it.
    void startDaemons(bool withBridge = true)
    {
        if (withBridge) {
            bridge = DaemonUnderTest::bridge(home);
            ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
        }
        halvornd = DaemonUnderTest::halvornd(home, {"-vv"});
        ASSERT_TRUE(halvornd->isReady()) << halvornd->error().toStdString();
    }

    // Sends one mail request and returns the whole reply, with success, data, code and error. The
    // "params" key is left out when there are none. Needs a running halvornd, so startDaemons()
    // comes first.
    QJsonObject mail(const QString &cmd, const QJsonObject &params = {})
    {
        QJsonObject request{{"module", "mail"}, {"cmd", cmd}};
        if (!params.isEmpty())
            request.insert("params", params);
        return halvornd->query(request, std::chrono::seconds(60));
    }

    // The port is Dovecot's for every user, even for one whose account entry names another port.
    QJsonObject accountParams(const QString &user, const QString &server = "127.0.0.1") const
    {
        return {{"server", server}, {"username", user}, {"port", dovecot.port()}, {"use_ssl", false}};
    }

    // A daemon that was not started, or has been reset, counts as an empty log.
    void expectNoPasswordInLogs()
    {
        const QByteArray secret = password.toUtf8();
        for (const QByteArray &log : {halvornd ? halvornd->log() : QByteArray(), bridge ? bridge->log() : QByteArray()}) {
            EXPECT_FALSE(log.contains(secret));
            for (const char *user : {"ann", "cleo", "dan"})
                EXPECT_FALSE(log.contains(("\0" + QByteArray(user) + '\0' + secret).toBase64()));
        }
    }

    // Members are destroyed in reverse order: the daemons go first, then Dovecot and the keyring
    // they talk to, and last the home folder with their configuration. Reordering them would take
    // the servers away under running daemons.
    TempHome home;
    PrivateKeyring keyring;
    DovecotServer dovecot;
    QString password;
    std::unique_ptr<DaemonUnderTest> bridge;
    std::unique_ptr<DaemonUnderTest> halvornd;
};

// The list joins two sources: entries of the account file and internet password items of the
// keyring. Ann is in both and must appear once, with the name from the file.
TEST_F(MailModuleTest, ListsAccountsFromTheBridgeAndFromTheFileWhenTheBridgeIsDown)
{
    writeAccounts({account("ann", dovecot.port(), true, "Ann at home")});
    storePassword("ann", password);
    // Only the Secret Service knows this one; only the bridge can list it.
    QString error;
    // The protocol "imaps" is what makes this account come back with use_ssl true. Its port is
    // merely a free one; listing accounts has to work with no server behind it.
    ASSERT_TRUE(keyring.storeInternetPassword("127.0.0.1", "kc-only", "imaps", DovecotServer::freePort(), "x", &error));
    startDaemons();

    QJsonObject reply = mail("imap_accounts");
    ASSERT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
    QJsonArray accounts = reply.value("data").toArray();
    ASSERT_EQ(accounts.size(), 2);
    // The whole object is compared, so an extra key fails too: allow_insecure, which account()
    // wrote to the file, must not reach the client.
    EXPECT_EQ(accounts.at(0).toObject(), (QJsonObject{{"server", "127.0.0.1"}, {"port", dovecot.port()}, {"username", "ann"},
                                                      {"use_ssl", false}, {"name", "Ann at home"}}));
    EXPECT_EQ(accounts.at(1).toObject().value("username").toString(), "kc-only");
    EXPECT_TRUE(accounts.at(1).toObject().value("use_ssl").toBool());

    // With the bridge gone halvornd has only the file to go by: ann stays, while kc-only, known to
    // the keyring alone, drops out.
    EXPECT_EQ(bridge->stop(), 0);
    bridge.reset();
    reply = mail("imap_accounts");
    ASSERT_TRUE(reply.value("success").toBool());
    accounts = reply.value("data").toArray();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts.at(0).toObject().value("name").toString(), "Ann at home");
    // The fallback reads the file that does hold allow_insecure, so the key has to be filtered on
    // this path as well.
    EXPECT_FALSE(accounts.at(0).toObject().contains("allow_insecure"));

    // Without the bridge there is no password: the account is known, the server not reached.
    reply = mail("imap_mailboxes", accountParams("ann"));
    EXPECT_FALSE(reply.value("success").toBool());
    EXPECT_EQ(reply.value("code").toString(), "unavailable");
    EXPECT_EQ(reply.value("error").toString(), "halvorn-bridge not reachable");
}

// libcurl and GMime (and the libraries they bring) are mapped when mail is
// first read, not at every start of the daemon.
TEST_F(MailModuleTest, MapsTheMailLibrariesOnlyOnceMailIsRead)
{
    writeAccounts({account("ann", dovecot.port())});
    storePassword("ann", password);
    startDaemons();
    // Reads the mappings anew at each call, so calls before and after a request can be compared. A
    // file that cannot be opened gives an empty array.
    const auto mapped = [this] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(halvornd->process().pid()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    };
    const QByteArray atStart = mapped();
    // Guards the checks below: an empty or unreadable map would contain none of the mail libraries
    // either, and the test would pass without having looked.
    ASSERT_TRUE(atStart.contains("libQt6Core")) << "cannot read the daemon's mappings";
    for (const char *library : {"libcurl", "libgmime", "libhalvornd-mail"})
        EXPECT_FALSE(atStart.contains(library)) << library << " mapped at start";

    const QJsonObject reply = mail("imap_mailboxes", accountParams("ann"));
    ASSERT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
    const QByteArray afterMail = mapped();
    for (const char *library : {"libcurl", "libgmime", "libhalvornd-mail"})
        EXPECT_TRUE(afterMail.contains(library)) << library << " not mapped after reading mail";
}

TEST_F(MailModuleTest, ReadsMailboxesUnreadMessagesAndStatsWithoutMarkingAnythingRead)
{
    writeAccounts({account("ann", dovecot.port(), true, "Ann at home")});
    storePassword("ann", password);
    startDaemons();

    QJsonObject reply = mail("imap_mailboxes", accountParams("ann"));
    ASSERT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
    // Keyed by name, so the order of the mailboxes in the reply does not matter. A missing or
    // non-numeric count becomes -1 and cannot pass for a real 0.
    auto counts = [](const QJsonObject &reply) {
        QMap<QString, std::pair<int, int>> byName;
        for (const QJsonValue &box : reply.value("data").toObject().value("mailboxes").toArray())
            byName.insert(box["name"].toString(), {box["unread_count"].toInt(-1), box["total_count"].toInt(-1)});
        return byName;
    };
    // Pairs of unread and total: in INBOX m2, m3 and m4 of four are unread, in Projects p1 of two.
    // The third name must arrive decoded from its IMAP form.
    const QMap<QString, std::pair<int, int>> expected{
        {"INBOX", {3, 4}}, {"Projects", {1, 2}}, {QString::fromUtf8("Entwürfe"), {0, 1}}};
    EXPECT_EQ(counts(reply), expected);

    QJsonObject params = accountParams("ann");
    params.insert("mailbox", "INBOX");
    // Fewer than the three unread messages, so the reply must pick the newest two, m4 and then m3,
    // and not simply the first ones found.
    params.insert("limit", 2);
    reply = mail("imap_unread", params);
    ASSERT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
    const QJsonArray newest = reply.value("data").toObject().value("messages").toArray();
    ASSERT_EQ(newest.size(), 2);
    EXPECT_EQ(newest.at(0)["subject"].toString(), "Newest");
    EXPECT_EQ(newest.at(0)["from"].toString(), "Dee, D.");
    EXPECT_EQ(newest.at(1)["subject"].toString(), QString::fromUtf8("Plain café talk"));
    EXPECT_EQ(newest.at(1)["from"].toString(), "carol@example.org"); // no name: the address
    EXPECT_EQ(newest.at(1)["from_email"].toString(), "carol@example.org");
    // UIDs follow the order of adding, and m4 was added after m3.
    EXPECT_GT(newest.at(0)["uid"].toInt(), newest.at(1)["uid"].toInt());

    // Now the limit is above the three unread messages. Had the read before set \Seen on the two
    // it returned, only m2 would be left here.
    params.insert("limit", 10);
    reply = mail("imap_unread", params);
    const QJsonArray all = reply.value("data").toObject().value("messages").toArray();
    ASSERT_EQ(all.size(), 3) << "the first read marked messages as read";
    const QJsonObject oldest = all.at(2).toObject();
    EXPECT_EQ(oldest["subject"].toString(), QString::fromUtf8("Hej søster"));
    EXPECT_EQ(oldest["from"].toString(), QString::fromUtf8("Jørgen"));
    EXPECT_EQ(oldest["from_email"].toString(), "jorgen@example.dk");
    EXPECT_EQ(oldest["date"].toInteger(), 1764579600); // 2025-12-01T09:00:00Z
    EXPECT_EQ(oldest["mailbox"].toString(), "INBOX");
    EXPECT_EQ(oldest["account"].toString(), "ann");
    EXPECT_EQ(oldest["message_id"].toString(), "m2@x");
    // Asks the maildir itself instead of the daemon: m1, added as read, must still be the only
    // message flagged \Seen.
    EXPECT_EQ(dovecot.seenCount("ann", {}), 1);

    // The client uses the readable name, and the daemon has to turn it back into "Entw&APw-rfe"
    // for the server. The only message there is read, so the right answer is success with an empty
    // list; a folder that does not exist gives not_found instead.
    params.insert("mailbox", QString::fromUtf8("Entwürfe"));
    reply = mail("imap_unread", params);
    ASSERT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
    EXPECT_TRUE(reply.value("data").toObject().value("messages").toArray().isEmpty());
    params.insert("mailbox", "No such folder");
    reply = mail("imap_unread", params);
    EXPECT_EQ(reply.value("code").toString().toStdString(), "not_found") << reply.value("error").toString().toStdString();

    // Mail that arrives within the minute shows up only once the cached counts expire.
    dovecot.addMessage("ann", {}, message("Bob <bob@example.org>", "Late", "Thu, 4 Dec 2025 12:00:00 +0000", "m5@x"), false);
    // Asked anew, the server would now report 4 unread of 5 for INBOX. Getting the earlier 3 of 4
    // shows that the answer came from the cache.
    EXPECT_EQ(counts(mail("imap_mailboxes", accountParams("ann"))), expected);
    reply = mail("stats");
    ASSERT_TRUE(reply.value("success").toBool());
    // The total adds up all mailboxes, 3 in INBOX, 1 in Projects and 0 in Entwürfe. These too are
    // the counts from before "Late" arrived.
    EXPECT_EQ(reply.value("data").toObject().value("accounts").toArray(),
              (QJsonArray{QJsonObject{{"id", "127.0.0.1:ann"}, {"name", "Ann at home"}, {"inbox_unread", 3}, {"total_unread", 4}}}));

    expectNoPasswordInLogs();
    // Dovecot's own log confirms that the replies came from a login at this server.
    EXPECT_TRUE(dovecot.log().contains("user=<ann>"));
}

// Each user fails at a different stage: finding the account, finding its password, connecting,
// being allowed to send it in clear text, and logging in. The client must be able to tell them
// apart by code and error text.
TEST_F(MailModuleTest, FailuresAreUnavailableAndNeverShowThePassword)
{
    const int closedPort = DovecotServer::freePort();
    writeAccounts({
        account("cleo", dovecot.port(), false),        // plain server, clear text not allowed
        account("dan", dovecot.port()),                // wrong password stored
        account("eve", dovecot.port()),                // no password stored
        account("fay", closedPort),                    // nothing listens there
    });
    // Cleo's password is the right one, so only the missing allow_insecure can explain the
    // failure.
    storePassword("cleo", password);
    // The wrong password contains the real one, so the log search at the end catches a leak of
    // either.
    storePassword("dan", "not-" + password);
    QString error;
    // Stored directly, since storePassword() would file the item under Dovecot's port and not the
    // closed one.
    ASSERT_TRUE(keyring.storeInternetPassword("127.0.0.1", "fay", "imap", closedPort, password, &error));
    startDaemons();

    struct Case
    {
        const char *user;
        const char *code;
        const char *errorContains;
    };
    // Fay's request names Dovecot's port while the account entry names the closed one; "Cannot
    // connect" is right only if the entry's port is the one used. "nobody" has no entry at all and
    // so gets not_found, where the known accounts get unavailable.
    for (const Case &c : {Case{"cleo", "unavailable", "allow_insecure"},
                          Case{"dan", "unavailable", "Authentication failed"},
                          Case{"eve", "unavailable", "Password not found for eve@127.0.0.1"},
                          Case{"fay", "unavailable", "Cannot connect"},
                          Case{"nobody", "not_found", "Account not found: nobody@127.0.0.1"}}) {
        // Both commands must fail alike, so both get the full set of parameters that imap_unread
        // needs.
        for (const char *cmd : {"imap_mailboxes", "imap_unread"}) {
            QJsonObject params = accountParams(c.user);
            params.insert("mailbox", "INBOX");
            params.insert("limit", 5);
            const QJsonObject reply = mail(cmd, params);
            EXPECT_FALSE(reply.value("success").toBool()) << c.user;
            EXPECT_TRUE(reply.value("data").isNull()) << c.user;
            EXPECT_EQ(reply.value("code").toString(), c.code) << c.user << " " << cmd;
            EXPECT_TRUE(reply.value("error").toString().contains(c.errorContains))
                << c.user << ": " << reply.value("error").toString().toStdString();
        }
    }
    // The loop above looks for a part of the text only; here nothing may be added to it.
    const QJsonObject eve = mail("imap_mailboxes", accountParams("eve"));
    EXPECT_EQ(eve.value("error").toString(), "Password not found for eve@127.0.0.1");
    // A refused clear-text login never reached the server's login step.
    EXPECT_FALSE(dovecot.log().contains("user=<cleo>"));
    // Missing parameters.
    EXPECT_EQ(mail("imap_mailboxes", {{"server", "127.0.0.1"}}).value("code").toString(), "missing_param");
    // Dan's login would fail, so missing_param in place of unavailable shows that parameters are
    // checked before the account is tried.
    QJsonObject noMailbox = accountParams("dan");
    EXPECT_EQ(mail("imap_unread", noMailbox).value("code").toString(), "missing_param");
    // A mailbox name cannot smuggle a second IMAP command onto the connection.
    QJsonObject injected = accountParams("dan");
    // The line break would end the SELECT or similar command, and the rest would reach the server
    // as a command of its own that marks every message as read. The name has to be rejected before
    // anything is sent.
    injected.insert("mailbox", "INBOX\r\nH9 STORE 1:* +FLAGS (\\Seen)");
    EXPECT_EQ(mail("imap_unread", injected).value("code").toString(), "invalid_param");
    // Accounts that cannot be read are left out of the stats.
    const QJsonObject stats = mail("stats");
    // All four accounts are configured and all fail, yet the command as a whole succeeds, with an
    // empty list.
    ASSERT_TRUE(stats.value("success").toBool());
    EXPECT_TRUE(stats.value("data").toObject().value("accounts").toArray().isEmpty());
    expectNoPasswordInLogs();
}

// The account, its password and the server are all in working order, so the empty answers can come
// only from the setting in config.yaml.
TEST_F(MailModuleTest, MailDisabledAnswersEmptyLists)
{
    writeAccounts({account("ann", dovecot.port())});
    storePassword("ann", password);
    ASSERT_TRUE(home.writeFile(".config/halvorn/config.yaml", "integrations:\n    mail:\n        enabled: false\n"));
    startDaemons();

    QJsonObject params = accountParams("ann");
    params.insert("mailbox", "INBOX");
    params.insert("limit", 5);
    const QJsonObject accounts = mail("imap_accounts");
    ASSERT_TRUE(accounts.value("success").toBool());
    // This reply is a bare array and has no room for the "disabled" mark that the object replies
    // below carry.
    EXPECT_EQ(accounts.value("data").toArray(), QJsonArray());
    // Each command with the key under which its empty list is expected.
    const std::pair<const char *, const char *> commands[] = {
        {"imap_mailboxes", "mailboxes"}, {"imap_unread", "messages"}, {"stats", "accounts"}};
    for (const auto &[cmd, key] : commands) {
        const QJsonObject reply = mail(cmd, params);
        ASSERT_TRUE(reply.value("success").toBool()) << cmd;
        EXPECT_EQ(reply.value("data").toObject(), (QJsonObject{{key, QJsonArray()}, {"disabled", true}})) << cmd;
    }
    // Disabled means that no login is attempted, not just that the results are hidden.
    EXPECT_FALSE(dovecot.log().contains("Login:"));
}

// Two daemons get the same request, and only SSL_CERT_FILE differs between them, so the different
// outcomes come down to trust in the certificate.
TEST(MailTlsTest, TrustsOnlyAVerifiedServerCertificate)
{
    TempHome home;
    PrivateKeyring keyring;
    DovecotServer dovecot(DovecotServer::Security::Tls);
    QString error;
    ASSERT_TRUE(keyring.start(&error)) << error.toStdString();
    dovecot.addUser("ann", "tls-secret");
    dovecot.addMessage("ann", {}, message("Bob <bob@example.org>", "Over TLS", "Wed, 3 Dec 2025 12:00:00 +0000", "t1@x"), false);
    ASSERT_TRUE(dovecot.start(&error)) << error.toStdString();
    ASSERT_TRUE(home.writeFile(".config/halvorn/imap-accounts.json",
                               QJsonDocument(QJsonArray{QJsonObject{{"server", "127.0.0.1"}, {"port", dovecot.port()},
                                                                    {"username", "ann"}, {"use_ssl", true}}})
                                   .toJson()));
    // The protocol is "imaps" here, to go with use_ssl true in the account entry.
    ASSERT_TRUE(keyring.storeInternetPassword("127.0.0.1", "ann", "imaps", dovecot.port(), "tls-secret", &error));
    auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
    const QJsonObject request{{"module", "mail"}, {"cmd", "imap_mailboxes"},
                              {"params", QJsonObject{{"server", "127.0.0.1"}, {"username", "ann"}, {"port", dovecot.port()},
                                                     {"use_ssl", true}}}};

    // A self-signed certificate nobody trusts: refused before logging in.
    const std::optional<QByteArray> savedCaFile =
        qEnvironmentVariableIsSet("SSL_CERT_FILE") ? std::optional(qgetenv("SSL_CERT_FILE")) : std::nullopt;
    // Cleared so that a certificate file set outside the test cannot decide what this daemon
    // trusts. The optional above keeps "not set" apart from "set but empty", for the restore
    // below.
    qunsetenv("SSL_CERT_FILE");
    auto untrusting = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(untrusting->isReady()) << untrusting->error().toStdString();
    QJsonObject reply = untrusting->query(request);
    EXPECT_EQ(reply.value("code").toString(), "unavailable");
    // No login in Dovecot's log means that the password was not accepted over the unverified
    // connection.
    EXPECT_FALSE(dovecot.log().contains("Login: user=<ann>"));
    untrusting->stop();

    // The same certificate trusted the usual OpenSSL way.
    qputenv("SSL_CERT_FILE", QFile::encodeName(dovecot.certificateFile()));
    // The daemon gets its own copy of the environment when it starts, so the variable can be
    // restored at once, before a failing assertion could leave the test with it still changed.
    auto trusting = DaemonUnderTest::halvornd(home);
    if (savedCaFile)
        qputenv("SSL_CERT_FILE", *savedCaFile);
    else
        qunsetenv("SSL_CERT_FILE");
    ASSERT_TRUE(trusting->isReady()) << trusting->error().toStdString();
    reply = trusting->query(request);
    ASSERT_TRUE(reply.value("success").toBool()) << reply.value("error").toString().toStdString();
    EXPECT_EQ(reply.value("data").toObject().value("mailboxes").toArray(),
              (QJsonArray{QJsonObject{{"name", "INBOX"}, {"unread_count", 1}, {"total_count", 1}}}));
}

} // namespace

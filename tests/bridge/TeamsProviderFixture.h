/*
 * Gives the Teams tests a temporary home, a local HTTP server, a simulated clock and one current
 * provider, together with ready reply bodies to serve. A test writes teams.json, registers routes,
 * calls provider() and then sends commands through ok() or error(). Both helpers talk to the
 * provider made last, so provider() or signIn() has to run before them. The clock and the lists of
 * sleeps and opened addresses are shared by pointer with the provider's callbacks, so they carry
 * on when a test builds a new provider.
 */
#pragma once

#include "platform/ParamReader.h"
#include "bridge/SecretStore.h"
#include "bridge/teams/TeamsProvider.h"
#include "bridge/teams/TeamsTokenStore.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"
#include "TeamsHttpFake.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>

namespace teams_test {
// options() appends these prefixes to the server's address and tests put them before a route's
// path, so both sides must use the same constants.
inline const QByteArray kAuth = "/common/oauth2/v2.0";
inline const QByteArray kGraph = "/v1.0";
// The trailing Z makes this a UTC time. Expected expiries are worked out from it: 09:00:00 plus
// 3600 seconds is 10:00:00Z.
inline const QDateTime kStart = QDateTime::fromString(QStringLiteral("2026-03-02T09:00:00Z"), Qt::ISODate);

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// With no refresh value the field is left out altogether, not sent as null or as an empty text.
inline QByteArray tokenBody(const QString &access, const std::optional<QString> &refresh, int expiresIn = 3600)
{
    QJsonObject token{{"access_token", access}, {"expires_in", expiresIn}, {"token_type", "Bearer"}};
    if (refresh)
        token.insert("refresh_token", *refresh);
    return json(token);
}

// Some tests make variants by replacing the exact text "expires_in":900 or the address, so a
// change of spacing or value here would leave their replacements without effect.
inline const QByteArray kDeviceCode = R"({"device_code":"DEV-123","user_code":"ABCD-EFGH",)"
                               R"("verification_uri":"https://microsoft.com/devicelogin","expires_in":900,)"
                               R"("interval":5,"message":"To sign in, use a web browser."})";
inline const QByteArray kPending = R"({"error":"authorization_pending","error_description":"AADSTS70016: pending"})";
inline const QByteArray kMe = R"({"id":"user-1","displayName":"Ada Lovelace","mail":"ada@example.com",)"
                       R"("userPrincipalName":"ada@corp.example","jobTitle":"Engineer","officeLocation":"B2"})";

// The Teams provider against a fake identity platform and Graph on
// 127.0.0.1, with a clock that only moves when the provider sleeps. The
// tokens go to the Secret Service of the test session (scripts/test.sh
// starts a throw-away keyring); each test has its own client id, so tests
// running at once never share an item.
class TeamsProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no D-Bus session bus: run through scripts/test.sh, which starts a keyring";
        // The process id separates parallel runs of the same test, the test name separates the
        // tests of one process.
        clientId = QStringLiteral("client-%1-%2").arg(QCoreApplication::applicationPid())
                       .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QString error;
        // A session bus may be there with no keyring behind it, so a real item is stored to find
        // out. A skip here leaves SetUp at once and the test body does not run.
        if (!SecretStore::storeGenericPassword("halvorn-test-probe", clientId, "probe", &error))
            GTEST_SKIP() << "no Secret Service answering on the session bus: " << error.toStdString();
        SecretStore::clearGenericPassword("halvorn-test-probe", clientId);
        *now = kStart;
    }

    // The keyring is not part of the temporary home and is not removed with it, so the tokens have
    // to be cleared by client id.
    void TearDown() override { TeamsTokenStore::clear(clientId); }

    QString configPath() const { return home.filePath(".config/halvorn/teams.json"); }

    // The client id goes in last and so replaces any "client_id" in `extra`. A failed write ends
    // this helper, not the test that called it.
    void writeConfig(const QJsonObject &extra = {})
    {
        QJsonObject object = extra;
        object.insert("client_id", clientId);
        ASSERT_TRUE(home.writeFile(".config/halvorn/teams.json", QJsonDocument(object).toJson()));
    }

    TeamsOptions options()
    {
        TeamsOptions options;
        options.configPath = configPath();
        options.authBaseUrl = server.baseUrl() + QString::fromLatin1(kAuth);
        options.graphBaseUrl = server.baseUrl() + QString::fromLatin1(kGraph);
        options.idleTimeoutSeconds = 1;
        // The lambda copies the shared pointer, not the time: a test that assigns to *now moves
        // the provider's clock too.
        options.now = [clock = now] { return *clock; };
        // Returns at once after moving the clock, so a wait of many minutes costs no real time and
        // its length can be checked in `sleeps`.
        options.sleep = [clock = now, slept = sleeps](int seconds) {
            *clock = clock->addSecs(seconds);
            slept->append(seconds);
        };
        options.openBrowser = [opened = opened](const QUrl &url) {
            opened->append(url);
            return true;
        };
        return options;
    }

    // A provider reading teams.json afresh, as at a daemon's start.
    TeamsProvider &provider()
    {
        // The new provider is built before the old one is destroyed, and a reference from an
        // earlier call is dangling afterwards.
        m_provider = std::make_unique<TeamsProvider>(options());
        return *m_provider;
    }

    // Signs in through "auth_poll" with the given token and the /me reply.
    void signIn(const QByteArray &token = tokenBody("AT-1", "RT-1"), const QByteArray &me = kMe)
    {
        writeConfig();
        server.on("POST", kAuth + "/token", {{token}});
        server.on("GET", kGraph + "/me", {{me}});
        const BridgeResponse reply = provider().handle("auth_poll", QJsonObject{{"device_code", "DEV-123"}});
        ASSERT_TRUE(reply.success) << reply.error.value_or(QString()).toStdString();
    }

    // Empty params are passed as no params at all, so this helper cannot send an empty object.
    QJsonObject ok(const QString &cmd, const QJsonObject &params = {})
    {
        const BridgeResponse reply = m_provider->handle(cmd, params.isEmpty() ? std::nullopt
                                                                              : std::optional<QJsonObject>(params));
        EXPECT_TRUE(reply.success) << cmd.toStdString() << ": " << reply.error.value_or(QString()).toStdString();
        EXPECT_EQ(reply.module, "teams");
        return reply.data.value_or(QJsonValue()).toObject();
    }

    QString error(const QString &cmd, const std::optional<QJsonObject> &params = std::nullopt)
    {
        // A refused parameter is answered as the router answers it.
        BridgeResponse reply;
        try {
            reply = m_provider->handle(cmd, params);
        } catch (const ParamReader::Refusal &refusal) {
            reply = BridgeResponse::failure(QStringLiteral("teams"), QString::fromStdString(refusal.what()));
        }
        EXPECT_FALSE(reply.success) << cmd.toStdString();
        EXPECT_EQ(reply.module, "teams");
        return reply.error.value_or(QString());
    }

    QJsonObject fileObject() const
    {
        return QJsonDocument::fromJson(home.readFile(".config/halvorn/teams.json")).object();
    }

    TempHome home;
    TeamsHttpFake server;
    QString clientId;
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(kStart);
    std::shared_ptr<QList<int>> sleeps = std::make_shared<QList<int>>();
    std::shared_ptr<QList<QUrl>> opened = std::make_shared<QList<QUrl>>();
    // Declared last and therefore destroyed first, while the server and the home still exist.
    std::unique_ptr<TeamsProvider> m_provider;
};
} // namespace teams_test

/*
 * Drives sign-in, status, token renewal and logout through the provider's commands, and compares
 * the replies with the requests the server recorded and with what is left in teams.json and the
 * Secret Service. A route given several replies scripts a course of events, such as a login that
 * is pending and then succeeds; registering it again midway changes the answer for the next step.
 * Requests add up over a whole test, so counts include those of earlier steps. Time moves only
 * when a test sets it or the provider sleeps, which is why expiries can be compared to the second.
 */
#include "TeamsProviderFixture.h"

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {
using namespace teams_test;

TEST_F(TeamsProviderTest, DeviceCodeSignInGoesFromPendingToSignedIn)
{
    writeConfig();
    server.on("POST", kAuth + "/devicecode", {{kDeviceCode}});
    // Two replies for one route: the first poll finds the login pending, the second gets the
    // tokens.
    server.on("POST", kAuth + "/token", {{kPending}, {tokenBody("AT-1", "RT-1")}});
    server.on("GET", kGraph + "/me", {{kMe}});
    provider();

    const QJsonObject started = ok("auth");
    EXPECT_EQ(started.value("device_code"), "DEV-123");
    EXPECT_EQ(started.value("user_code"), "ABCD-EFGH");
    EXPECT_EQ(started.value("expires_in"), 900);
    EXPECT_EQ(started.value("interval"), 5);
    EXPECT_EQ(started.value("message"), "To sign in, use a web browser.");
    EXPECT_EQ(started.value("instructions"), "Browser opened to https://microsoft.com/devicelogin - enter code: ABCD-EFGH");
    EXPECT_EQ(started.value("browser_opened"), true);
    EXPECT_EQ(*opened, QList<QUrl>{QUrl("https://microsoft.com/devicelogin")});
    const TeamsHttpFake::Request codeRequest = server.requestsTo(kAuth + "/devicecode").value(0);
    EXPECT_EQ(codeRequest.headers.value("content-type"), "application/x-www-form-urlencoded");
    // Compared byte for byte, so the order of the fields and %20 for a space, not a plus sign, are
    // part of what is expected.
    EXPECT_EQ(codeRequest.body, "client_id=" + clientId.toUtf8() + "&scope=Chat.Read%20User.Read%20offline_access");

    // A pending login is a successful reply, otherwise ok() would fail here. Callers tell it from
    // a finished one by the "pending" field.
    const QJsonObject pending = ok("auth_poll", {{"device_code", "DEV-123"}});
    EXPECT_EQ(pending, (QJsonObject{{"pending", true}, {"message", "Waiting for user to authenticate..."}}));
    EXPECT_FALSE(ok("status").value("authenticated").toBool());

    const QJsonObject done = ok("auth_poll", {{"device_code", "DEV-123"}});
    EXPECT_EQ(done, (QJsonObject{{"authenticated", true}, {"expires_in", 3600}, {"message", "Authentication successful!"}}));
    // The last request is the one that succeeded; the first belongs to the pending poll.
    const QMap<QString, QString> form = server.requestsTo(kAuth + "/token").last().form();
    EXPECT_EQ(form.value("grant_type"), "urn:ietf:params:oauth:grant-type:device_code");
    EXPECT_EQ(form.value("client_id"), clientId);
    EXPECT_EQ(form.value("device_code"), "DEV-123");
    EXPECT_EQ(server.requestsTo(kGraph + "/me").value(0).headers.value("authorization"), "Bearer AT-1");

    // No sleep happens on this path, so the clock still stands at 09:00:00 and the whole 3600
    // seconds are left.
    const QJsonObject expected{
        {"configured", true}, {"authenticated", true}, {"has_refresh_token", true},
        {"token_expiry", "2026-03-02T10:00:00Z"}, {"token_expires_in_seconds", 3600},
        {"user_name", "Ada Lovelace"}, {"user_email", "ada@example.com"},
    };
    EXPECT_EQ(ok("status"), expected);

    // The tokens are in the Secret Service; the file keeps the rest, privately.
    const TeamsTokenStore::Tokens stored = TeamsTokenStore::load(clientId);
    EXPECT_EQ(stored.accessToken, "AT-1");
    EXPECT_EQ(stored.refreshToken, "RT-1");
    const QByteArray file = home.readFile(".config/halvorn/teams.json");
    EXPECT_FALSE(file.contains("AT-1"));
    EXPECT_FALSE(file.contains("RT-1"));
    // Matches a key that ends in token, such as "access_token", but not "token_expiry", which may
    // stay in the file.
    EXPECT_FALSE(file.contains("token\""));
    // The raw bytes are checked, not the parsed object: sorted keys, two spaces of indent and a
    // line break at the end.
    EXPECT_EQ(file, "{\n  \"client_id\" : \"" + clientId.toUtf8() + "\",\n"
                    "  \"token_expiry\" : \"2026-03-02T10:00:00Z\",\n"
                    "  \"user_display_name\" : \"Ada Lovelace\",\n"
                    "  \"user_email\" : \"ada@example.com\",\n"
                    "  \"user_id\" : \"user-1\"\n}\n");
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(configPath()).constData(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A restarted provider finds the sign-in again.
    provider();
    EXPECT_EQ(ok("status"), expected);
}

TEST_F(TeamsProviderTest, AuthCompletePollsUntilTheUserHasSignedIn)
{
    writeConfig();
    server.on("POST", kAuth + "/devicecode", {{kDeviceCode}});
    // The first three replies must all keep the polling going, even the one that is no JSON; only
    // the fourth ends it.
    server.on("POST", kAuth + "/token", {{kPending}, {R"({"error":"slow_down"})"}, {"not json"},
                                         {tokenBody("AT-2", "RT-2", 1800)}});
    server.on("GET", kGraph + "/me", {{kMe}});
    provider();
    const QJsonObject done = ok("auth_complete");
    EXPECT_EQ(done, (QJsonObject{{"authenticated", true}, {"expires_in", 1800},
                                 {"message", "✅ Authentication successful!"}, {"user_code", "ABCD-EFGH"}}));
    // Five waits go with four polls, 25 seconds on the simulated clock. Each entry stays at 5, so
    // slow_down does not lead to a longer single wait.
    EXPECT_EQ(*sleeps, (QList<int>{5, 5, 5, 5, 5}));
    EXPECT_EQ(server.requestsTo(kAuth + "/token").size(), 4);
    EXPECT_EQ(TeamsTokenStore::load(clientId).accessToken, "AT-2");
    EXPECT_EQ(ok("status").value("user_name"), "Ada Lovelace");
}

TEST_F(TeamsProviderTest, AuthCompleteEndsOnRefusalExpiryAndTimeout)
{
    struct Case { const char *name; QByteArray deviceCode; QByteArray token; QString error; int polls; };
    // Working on a copy leaves the shared constant as it is for the other cases.
    QByteArray instant = kDeviceCode;
    instant.replace("\"expires_in\":900", "\"expires_in\":0");
    QByteArray shortLived = kDeviceCode;
    shortLived.replace("\"expires_in\":900", "\"expires_in\":12");
    // The last number is the polls expected. With an interval of 5 and a lifetime of 12, 10
    // seconds are still within the lifetime and 15 are not, which makes three polls; a lifetime of
    // 0 allows none.
    const Case cases[] = {
        {"declined", kDeviceCode, R"({"error":"authorization_declined","error_description":"said no"})",
         "Authorization was declined by user.", 1},
        {"expired", kDeviceCode, R"({"error":"expired_token"})", "Device code expired. Please try again.", 1},
        {"other", kDeviceCode, R"({"error":"bad_verification_code","error_description":"Bad code"})", "Bad code", 1},
        {"code lifetime 0", instant, kPending, "Authentication timed out. Please try again.", 0},
        {"clock runs out", shortLived, kPending, "Authentication timed out. Please try again.", 3},
    };
    writeConfig();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", kAuth + "/devicecode", {{c.deviceCode}});
        server.on("POST", kAuth + "/token", {{c.token}});
        // The server keeps the requests of earlier cases, so each case counts from here.
        const qsizetype before = server.requestsTo(kAuth + "/token").size();
        // Each case gets a new provider, but the clock is not set back: a code's lifetime has to
        // count from the call's own start, not from kStart.
        provider();
        EXPECT_EQ(error("auth_complete"), c.error);
        EXPECT_EQ(server.requestsTo(kAuth + "/token").size() - before, c.polls);
    }
    // None of the five endings may leave a sign-in behind.
    EXPECT_FALSE(ok("status").value("authenticated").toBool());
}

TEST_F(TeamsProviderTest, AuthRepliesWithTheIdentityPlatformsErrors)
{
    writeConfig();
    server.on("POST", kAuth + "/devicecode", {{R"({"error":"invalid_client"})", 400}});
    provider();
    // The reply body is passed on unchanged after the prefix, for both commands.
    EXPECT_EQ(error("auth"), R"(Auth failed: {"error":"invalid_client"})");
    EXPECT_EQ(error("auth_complete"), R"(Auth failed: {"error":"invalid_client"})");

    // These two bytes are neither valid UTF-8 nor JSON. The explicit length fixes the size of the
    // body at 2.
    server.on("POST", kAuth + "/devicecode", {{QByteArray("\xff\xfe", 2)}});
    // Only the start is compared, as "auth" adds a detail after the colon. "auth_complete" gives
    // the bare sentence.
    EXPECT_TRUE(error("auth").startsWith("Failed to parse response: "));
    EXPECT_EQ(error("auth_complete"), "Failed to parse response");

    // An address other than https is shown, not opened.
    QByteArray plain = kDeviceCode;
    plain.replace("https://microsoft.com/devicelogin", "file:///etc/passwd");
    server.on("POST", kAuth + "/devicecode", {{plain}});
    // The sign-in still starts, and the instructions change from "Browser opened to" to "Open", so
    // the user can decide about the address.
    const QJsonObject started = ok("auth");
    EXPECT_EQ(started.value("browser_opened"), false);
    EXPECT_EQ(started.value("instructions"), "Open file:///etc/passwd - enter code: ABCD-EFGH");
    EXPECT_TRUE(opened->isEmpty());

    struct Case { QByteArray body; QString error; };
    // Outside the special case of expired_token, the description is preferred and the error code
    // is used when there is none. slow_down is an error for this single poll, although
    // "auth_complete" polls on after it. An access token by itself and a JSON array are both
    // unknown formats.
    const Case polls[] = {
        {R"({"error":"expired_token"})", "Device code expired. Start auth again."},
        {R"({"error":"slow_down","error_description":"Too fast"})", "Too fast"},
        {R"({"error":"authorization_declined"})", "authorization_declined"},
        {R"({"access_token":"x"})", "Unknown response format"},
        {R"([1,2])", "Unknown response format"},
    };
    for (const Case &c : polls) {
        server.on("POST", kAuth + "/token", {{c.body}});
        EXPECT_EQ(error("auth_poll", QJsonObject{{"device_code", "D"}}), c.error) << c.body.constData();
    }
    // A missing parameter and one of the wrong type get different messages; the number 42 is not
    // turned into text.
    EXPECT_EQ(error("auth_poll"), "device_code parameter required");
    EXPECT_EQ(error("auth_poll", QJsonObject{{"device_code", 42}}), "Invalid parameter: device_code must be a text");
    // Command names are case-sensitive: "status" works, "Status" does not.
    EXPECT_EQ(error("Status"), "Unknown command: Status");
}

TEST_F(TeamsProviderTest, FormValuesCannotAddFieldsOfTheirOwn)
{
    writeConfig();
    server.on("POST", kAuth + "/token", {{kPending}});
    provider();
    // The device code carries two ampersands and two field names of its own. The pending reply
    // keeps this a success, so ok() can send it.
    ok("auth_poll", {{"device_code", "DEV&client_id=other&scope=Mail.ReadWrite"}});
    const TeamsHttpFake::Request sent = server.requestsTo(kAuth + "/token").value(0);
    // Three fields need two separators. Had the device code gone out unencoded, its own two would
    // make four.
    EXPECT_EQ(sent.body.count('&'), 2) << sent.body.constData();
    EXPECT_EQ(sent.form().value("device_code"), "DEV&client_id=other&scope=Mail.ReadWrite");
    EXPECT_EQ(sent.form().value("client_id"), clientId);
}

TEST_F(TeamsProviderTest, StatusReadsTheConfigurationFile)
{
    provider();
    const QJsonObject missing{{"configured", false}, {"authenticated", false},
                              {"message", "No config file. Create ~/.config/halvorn/teams.json with client_id"}};
    EXPECT_EQ(ok("status"), missing);
    EXPECT_EQ(error("auth"), R"(No config. Create ~/.config/halvorn/teams.json with {"client_id": "YOUR-APP-ID"})");
    EXPECT_EQ(error("auth_poll", QJsonObject{{"device_code", "D"}}), "Not configured");
    EXPECT_EQ(error("logout"), "Not configured");
    // There is still no file at this point, yet "unread" succeeds, unlike the three commands
    // before it.
    EXPECT_EQ(ok("unread").value("message"),
              "Unread count not directly available via Graph API. Use 'chats' to check lastMessagePreview.");

    // No client id, a client id that is a number, an expiry with fractions of a second, and broken
    // JSON: each makes the whole file count as missing, even where the client id itself is fine.
    for (const QByteArray &unusable : {QByteArray(R"({"user_id":"u"})"), QByteArray(R"({"client_id":7})"),
                                       QByteArray(R"({"client_id":"c","token_expiry":"2026-03-02T10:00:00.500Z"})"), QByteArray("{")}) {
        ASSERT_TRUE(home.writeFile(".config/halvorn/teams.json", unusable));
        // A new provider is needed for each content, as the one before has already dealt with its
        // own file.
        provider();
        EXPECT_EQ(ok("status"), missing) << unusable.constData();
    }

    writeConfig();
    provider();
    // The whole object is compared, so expiry and user fields must be absent when unknown, not
    // null or empty.
    EXPECT_EQ(ok("status"), (QJsonObject{{"configured", true}, {"authenticated", false}, {"has_refresh_token", false}}));

    // Just after the expiry: not signed in, the negative seconds reported.
    writeConfig({{"token_expiry", "2026-03-02T08:59:58Z"}, {"user_id", QJsonValue(QJsonValue::Null)}});
    // Only an access token is stored. The file's null user_id must not make the configuration
    // unusable, or the status below would have no expiry to report.
    TeamsTokenStore::save(clientId, {QStringLiteral("AT"), std::nullopt}, nullptr);
    provider();
    const QJsonObject expired = ok("status");
    EXPECT_EQ(expired.value("authenticated"), false);
    EXPECT_EQ(expired.value("token_expiry"), "2026-03-02T08:59:58Z");
    // 08:59:58 is two seconds before the clock's 09:00:00, hence -2 and not a value cut off at 0.
    EXPECT_EQ(expired.value("token_expires_in_seconds"), -2);
}

TEST_F(TeamsProviderTest, TokenIsRefreshedWithin300SecondsOfItsExpiry)
{
    signIn(tokenBody("AT-1", "RT-1", 3600));
    server.on("GET", kGraph + "/me/chats", {{R"({"value":[]})"}});
    // This reply brings no new refresh token, so the checks below can show that RT-1 survives a
    // renewal.
    server.on("POST", kAuth + "/token", {{tokenBody("AT-2", std::nullopt, 3600)}});

    // 301 seconds before the expiry the token is used as it is.
    *now = kStart.addSecs(3600 - 301);
    // The clock reads 09:54:59 against an expiry of 10:00:00.
    ok("chats");
    EXPECT_EQ(server.requestsTo(kAuth + "/token").size(), 1); // the sign-in's
    EXPECT_EQ(server.requestsTo(kGraph + "/me/chats").last().headers.value("authorization"), "Bearer AT-1");

    // 300 seconds before it, it is renewed first; the refresh token stays.
    *now = kStart.addSecs(3600 - 300);
    // At 09:55:00 exactly 300 seconds are left, so the limit itself already counts as near.
    ok("chats");
    const QList<TeamsHttpFake::Request> tokenRequests = server.requestsTo(kAuth + "/token");
    ASSERT_EQ(tokenRequests.size(), 2);
    const QMap<QString, QString> form = tokenRequests.last().form();
    EXPECT_EQ(form.value("grant_type"), "refresh_token");
    EXPECT_EQ(form.value("refresh_token"), "RT-1");
    EXPECT_EQ(form.value("scope"), "Chat.Read User.Read offline_access");
    EXPECT_EQ(server.requestsTo(kGraph + "/me/chats").last().headers.value("authorization"), "Bearer AT-2");
    EXPECT_EQ(TeamsTokenStore::load(clientId).accessToken, "AT-2");
    EXPECT_EQ(TeamsTokenStore::load(clientId).refreshToken, "RT-1");
    // The new expiry counts from the renewal: 09:55:00 plus 3600 seconds is 10:55:00, not an hour
    // added to the old expiry.
    EXPECT_EQ(fileObject().value("token_expiry"), "2026-03-02T10:55:00Z");
    EXPECT_EQ(fileObject().value("user_id"), "user-1");
    EXPECT_EQ(server.requestsTo(kGraph + "/me").size(), 1); // not read again

    // A refused refresh leaves everything as it was and reads nothing.
    *now = kStart.addSecs(7000);
    // 7000 seconds after the start it is 10:56:40, which is 100 seconds past the expiry of
    // 10:55:00, so the old token cannot serve instead.
    server.on("POST", kAuth + "/token", {{R"({"error":"invalid_grant"})", 400}});
    EXPECT_EQ(error("chats"), "Not authenticated. Run 'auth' first.");
    // Both are the reads from earlier in the test; the failed command adds none.
    EXPECT_EQ(server.requestsTo(kGraph + "/me/chats").size(), 2);
    EXPECT_EQ(TeamsTokenStore::load(clientId).accessToken, "AT-2");
}

TEST_F(TeamsProviderTest, ConcurrentReadsNearTheExpiryRefreshOnce)
{
    signIn(tokenBody("AT-1", "RT-1", 3600));
    server.on("GET", kGraph + "/me/chats", {{R"({"value":[]})"}});
    // The reply takes 300 ms of real time, which gives the other threads the chance to arrive
    // while the renewal is still running.
    server.on("POST", kAuth + "/token", {{tokenBody("AT-2", "RT-2", 3600), 200, false, 300}});
    *now = kStart.addSecs(3400);
    std::vector<std::thread> readers;
    std::atomic<int> succeeded = 0;
    // At 3400 seconds, 200 are left, so all four readers find the token due. Readers that arrive
    // later must wait for the running renewal and then use its token, whose full 3600 seconds need
    // no other.
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] { succeeded += m_provider->handle("chats", std::nullopt).success ? 1 : 0; });
    // Joining first makes sure that the count and the recorded requests are final before they are
    // checked.
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(succeeded, 4);
    EXPECT_EQ(server.requestsTo(kAuth + "/token").size(), 2); // the sign-in's and one refresh
    for (const TeamsHttpFake::Request &read : server.requestsTo(kGraph + "/me/chats"))
        EXPECT_EQ(read.headers.value("authorization"), "Bearer AT-2");
    EXPECT_EQ(TeamsTokenStore::load(clientId).refreshToken, "RT-2");
}

TEST_F(TeamsProviderTest, SignInWithoutRefreshTokenDropsTheStoredOne)
{
    signIn(tokenBody("AT-1", "RT-1"));
    // The same kind of reply means different things by command: a renewal keeps the old refresh
    // token, a new sign-in must not, as the old one belongs to the earlier sign-in.
    server.on("POST", kAuth + "/token", {{tokenBody("AT-3", std::nullopt)}});
    ok("auth_poll", {{"device_code", "D"}});
    EXPECT_EQ(ok("status").value("has_refresh_token"), false);
    EXPECT_FALSE(TeamsTokenStore::load(clientId).refreshToken.has_value());
    // Without a refresh token no read goes out, however fresh the token.
    const qsizetype before = server.requests().size();
    for (const char *cmd : {"chats", "me", "mentions"})
        EXPECT_EQ(error(cmd), "Not authenticated. Run 'auth' first.") << cmd;
    EXPECT_EQ(error("messages", QJsonObject{{"chat_id", "19:a@thread.v2"}}), "Not authenticated. Run 'auth' first.");
    EXPECT_EQ(error("search", QJsonObject{{"query", "x"}}), "Not authenticated. Run 'auth' first.");
    // Requests to every route are counted, so neither a read nor an attempt to renew may have gone
    // out.
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(TeamsProviderTest, TokensWrittenIntoTheFileByHandMoveToTheSecretService)
{
    // The expiry is three hours after the clock's time, so the tokens count as valid at once.
    writeConfig({{"access_token", "AT-hand"}, {"refresh_token", "RT-hand"}, {"token_expiry", "2026-03-02T12:00:00Z"}});
    provider();
    EXPECT_EQ(ok("status").value("authenticated"), true);
    // A new provider and one "status" are enough for the move; no sign-in or renewal is involved.
    EXPECT_EQ(TeamsTokenStore::load(clientId).accessToken, "AT-hand");
    EXPECT_EQ(TeamsTokenStore::load(clientId).refreshToken, "RT-hand");
    // Both tokens are gone from the file while the expiry stays, since "status" is answered from
    // it.
    EXPECT_EQ(fileObject(), (QJsonObject{{"client_id", clientId}, {"token_expiry", "2026-03-02T12:00:00Z"}}));
}

TEST_F(TeamsProviderTest, LogoutKeepsOnlyTheClientId)
{
    signIn();
    EXPECT_EQ(ok("logout"), (QJsonObject{{"logged_out", true}}));
    // The expiry and the user's fields go too. The client id has to stay, or the next status would
    // report no configuration.
    EXPECT_EQ(fileObject(), (QJsonObject{{"client_id", clientId}}));
    EXPECT_FALSE(TeamsTokenStore::load(clientId).accessToken.has_value());
    EXPECT_FALSE(TeamsTokenStore::load(clientId).refreshToken.has_value());
    EXPECT_EQ(ok("status"), (QJsonObject{{"configured", true}, {"authenticated", false}, {"has_refresh_token", false}}));
    // A provider that starts afresh must not find the sign-in again in the file or the keyring.
    provider();
    EXPECT_EQ(ok("status"), (QJsonObject{{"configured", true}, {"authenticated", false}, {"has_refresh_token", false}}));
}

TEST_F(TeamsProviderTest, GraphErrorObjectForMeKeepsTheStoredIdentity)
{
    signIn();
    server.on("POST", kAuth + "/token", {{tokenBody("AT-4", "RT-4")}});
    // Only the identity request fails. The second sign-in itself must still succeed, which ok()
    // checks on the next line.
    server.on("GET", kGraph + "/me", {{R"({"error":{"code":"ServiceUnavailable"}})", 503}});
    ok("auth_poll", {{"device_code", "D"}});
    // The error body has no id or name; taking it for a profile would wipe the fields saved by the
    // first sign-in.
    EXPECT_EQ(fileObject().value("user_id"), "user-1");
    EXPECT_EQ(ok("status").value("user_name"), "Ada Lovelace");
}
}

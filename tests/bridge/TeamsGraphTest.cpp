/*
 * Checks the Teams commands that read from Graph: chats, messages, mentions, search and me. The
 * tests give the fake server a canned answer for a path, run a command through ok() or error(),
 * and compare the resulting record, often with the request the server received. The fixture signs
 * in first, so the commands start with an access token. Setting a route again replaces its answer,
 * which is how one test goes through several server replies.
 */
#include "TeamsProviderFixture.h"

#include <QElapsedTimer>

namespace {
using namespace teams_test;

// Only the first two of these four chats are usable: the third has no chatType and the fourth has
// a number as its id. The nextLink offers a second page, which the chats command does not read.
const QByteArray kChats = R"({"@odata.nextLink":"https://next","value":[
  {"id":"19:a@thread.v2","topic":"Launch","chatType":"group","createdDateTime":"2026-01-05T08:00:00.123Z",
   "lastMessagePreview":{"createdDateTime":"2026-03-01T17:30:15.9876543Z","body":{"content":"See you","contentType":"text"}}},
  {"id":"19:b@unq.gbl.spaces","topic":null,"chatType":"oneOnOne","createdDateTime":"2026-01-06T08:00:00Z",
   "lastMessagePreview":null},
  {"id":"19:c@thread.v2","topic":"no type"},
  {"id":7,"chatType":"group"}
]})";

// Messages of chat 19:a (Ada is the signed-in user, id user-1).
const QByteArray kMessages = R"({"value":[
  {"id":"m1","messageType":"message","createdDateTime":"2026-03-01T10:20:30.123Z","importance":"high",
   "webUrl":"https://teams/m1","body":{"contentType":"html","content":"<p>Hi <at>Ada Lovelace</at></p>"},
   "from":{"user":{"id":"user-2","displayName":"Grace Hopper","email":"grace@example.com"}},
   "mentions":[{"mentioned":{"user":{"displayName":"Ada Lovelace"}}},{"mentioned":{"application":{"displayName":"Bot"}}}]},
  {"id":"m2","createdDateTime":"2026-03-01T10:20:30Z","body":{"content":"mine"},
   "from":{"user":{"id":"user-1","displayName":"Ada Lovelace"}}},
  {"id":"m3","messageType":"systemEventMessage","body":{"content":"joined"}},
  {"id":"m4","messageType":"message","from":{"user":null,"application":{"id":"app"}},
   "mentions":[{"mentioned":{"user":{"displayName":"ada lovelace"}}}]},
  {"id":"m5","from":null,"body":"not an object","createdDateTime":"yesterday"},
  {"messageType":"message","body":{"content":"no id"}}
]})";

class TeamsGraphTest : public TeamsProviderTest
{
protected:
    void SetUp() override
    {
        TeamsProviderTest::SetUp();
        if (IsSkipped())
            return;
        signIn();
    }
};

TEST_F(TeamsGraphTest, ChatsAreReadFromTheFirstPage)
{
    server.on("GET", kGraph + "/me/chats", {{kChats}});
    const QJsonObject data = ok("chats");
    EXPECT_EQ(server.requestsTo(kGraph + "/me/chats").last().target,
              kGraph + "/me/chats?$expand=lastMessagePreview&$top=50&$orderby=lastMessagePreview/createdDateTime%20desc");
    EXPECT_EQ(server.requestsTo(kGraph + "/me/chats").last().headers.value("authorization"), "Bearer AT-1");
    // Null values from Graph leave their key out instead of giving null: the second chat has no
    // topic and no preview. In the first, 17:30:15.9876543Z is cut, not rounded, to 17:30:15Z.
    const QJsonArray expected{
        QJsonObject{{"id", "19:a@thread.v2"}, {"topic", "Launch"}, {"chat_type", "group"}, {"members", QJsonArray()},
                    {"unread_count", 0}, {"created_at", "2026-01-05T08:00:00Z"},
                    {"last_updated_at", "2026-03-01T17:30:15Z"}, {"last_message_preview", "See you"}},
        // A date without a fraction of a second is not Graph's form and is not read.
        QJsonObject{{"id", "19:b@unq.gbl.spaces"}, {"chat_type", "oneOnOne"}, {"members", QJsonArray()},
                    {"unread_count", 0}},
    };
    EXPECT_EQ(data, (QJsonObject{{"chats", expected}, {"count", 2}}));

    // A null limit counts as none given and takes the default of 50, while 0 is passed on as it
    // is.
    const struct { QJsonValue limit; const char *top; } limits[] = {
        {10, "$top=10"}, {QJsonValue(), "$top=50"}, {0, "$top=0"},
    };
    for (const auto &limit : limits) {
        ok("chats", {{"limit", limit.limit}});
        EXPECT_TRUE(server.requestsTo(kGraph + "/me/chats").last().target.contains(limit.top)) << limit.top;
    }
    // A limit of another kind is refused with its name, before any request.
    const qsizetype asked = server.requestsTo(kGraph + "/me/chats").size();
    for (const QJsonValue &wrong : {QJsonValue("10"), QJsonValue(10.5), QJsonValue(true)})
        EXPECT_EQ(error("chats", QJsonObject{{"limit", wrong}}), "Invalid parameter: limit must be a whole number");
    EXPECT_EQ(server.requestsTo(kGraph + "/me/chats").size(), asked);
}

TEST_F(TeamsGraphTest, MessagesAreReadAsTheBridgesRecords)
{
    server.on("GET", kGraph + "/me/chats/19:a@thread.v2/messages", {{kMessages}});
    const QJsonObject data = ok("messages", {{"chat_id", "19:a@thread.v2"}, {"limit", 5}});
    EXPECT_EQ(server.requests().last().target,
              kGraph + "/me/chats/19:a@thread.v2/messages?$top=5&$orderby=createdDateTime%20desc");
    const QJsonArray messages = data.value("messages").toArray();
    // Of the six messages sent, m3 is dropped as a system event and the last one for having no id.
    // m2 has no messageType at all and is kept.
    EXPECT_EQ(data.value("count"), 4);
    EXPECT_EQ(data.value("chat_id"), "19:a@thread.v2");
    ASSERT_EQ(messages.size(), 4);
    // Only mentioned users are listed, so the application "Bot" is missing from mentions.
    EXPECT_EQ(messages[0].toObject(), (QJsonObject{
        {"id", "m1"}, {"chat_id", "19:a@thread.v2"}, {"content", "<p>Hi <at>Ada Lovelace</at></p>"},
        {"content_type", "html"}, {"from", "Grace Hopper"}, {"from_email", "grace@example.com"},
        {"created_at", "2026-03-01T10:20:30Z"}, {"importance", "high"}, {"mentions", QJsonArray{"Ada Lovelace"}},
        {"is_from_me", false}, {"web_url", "https://teams/m1"}}));
    // A date without a fraction of a second is not read: the message gets
    // the time it was read (the test's clock).
    EXPECT_EQ(messages[1].toObject(), (QJsonObject{
        {"id", "m2"}, {"chat_id", "19:a@thread.v2"}, {"content", "mine"}, {"content_type", "text"},
        {"from", "Ada Lovelace"}, {"created_at", "2026-03-02T09:00:00Z"}, {"importance", "normal"},
        {"mentions", QJsonArray()}, {"is_from_me", true}}));
    EXPECT_EQ(messages[2].toObject().value("id"), "m4");
    EXPECT_EQ(messages[2].toObject().value("from"), "App");
    EXPECT_FALSE(messages[2].toObject().contains("from_email"));
    EXPECT_EQ(messages[2].toObject().value("created_at"), "2026-03-02T09:00:00Z"); // unreadable: time of reading
    // m5 has neither a sender nor a usable body, and its date is a word. It is still listed, with
    // "Unknown" and an empty content, instead of being dropped or failing the command.
    EXPECT_EQ(messages[3].toObject().value("from"), "Unknown");
    EXPECT_EQ(messages[3].toObject().value("content"), "");
    EXPECT_EQ(messages[3].toObject().value("is_from_me"), false);
}

TEST_F(TeamsGraphTest, ChatIdsAreCheckedBeforeAnyRequest)
{
    // Signing in may already have made requests, so the count is compared with its value from here
    // and not with zero.
    const qsizetype before = server.requests().size();
    // Three cases are told apart: a missing chat_id, one that is not a text, and a text that is no
    // chat id. The empty string belongs to the last.
    EXPECT_EQ(error("messages"), "chat_id parameter required");
    EXPECT_EQ(error("messages", QJsonObject{{"chat_id", 42}}), "Invalid parameter: chat_id must be a text");
    // The id goes into the path of the request. A "?" would begin a query, "#" a fragment, "/" or
    // ".." another path, and a line break another header, so such ids are refused whole instead of
    // being escaped.
    for (const char *bad : {"", "19:a b@thread.v2", "../../users", "19:a?$top=999", "19:a/messages/1",
                            "19:a%2F..", "19:a#x", "19:a\r\nX-Injected: 1"})
        EXPECT_EQ(error("messages", QJsonObject{{"chat_id", bad}}), "Invalid chat_id") << bad;
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(TeamsGraphTest, MentionsScanTheFirstTenChatsForTheUsersName)
{
    // Twelve chats, so that two lie beyond the ten that are scanned. Only c0, c1 and c2 get a
    // route below; c3 to c9 are answered with the fake's 404.
    QString chats = R"({"value":[)";
    for (int i = 0; i < 12; ++i)
        chats += QStringLiteral(R"(%1{"id":"19:c%2@thread.v2","chatType":"group"})").arg(i ? "," : "").arg(i);
    chats += "]}";
    server.on("GET", kGraph + "/me/chats", {{chats.toUtf8()}});
    server.on("GET", kGraph + "/me/chats/19:c0@thread.v2/messages", {{kMessages}});
    // A chat whose messages cannot be read is passed over, and the command goes on with the next.
    server.on("GET", kGraph + "/me/chats/19:c1@thread.v2/messages", {{"<html>busy</html>", 500}});
    server.on("GET", kGraph + "/me/chats/19:c2@thread.v2/messages",
              {{R"({"value":[{"id":"x","mentions":[{"mentioned":{"user":{"displayName":"Ada Lovelace"}}},)"
                R"({"mentioned":{"user":{"displayName":"Ada Lovelace"}}}]}]})"}});
    const QJsonObject data = ok("mentions");
    EXPECT_TRUE(server.requestsTo(kGraph + "/me/chats").last().target.contains("$top=20"));
    const QJsonArray mentions = data.value("mentions").toArray();
    // m1 and x make two. m4 in the first chat also mentions the user, but as "ada lovelace", so
    // the names are compared with their case; x names her twice and is listed once.
    ASSERT_EQ(data.value("count"), 2);
    EXPECT_EQ(mentions[0].toObject().value("id"), "m1");
    EXPECT_EQ(mentions[1].toObject().value("id"), "x");
    EXPECT_EQ(mentions[1].toObject().value("chat_id"), "19:c2@thread.v2");
    int messageReads = 0;
    for (const TeamsHttpFake::Request &request : server.requests())
        if (request.path.endsWith("/messages")) {
            ++messageReads;
            EXPECT_TRUE(request.target.contains("$top=20"));
        }
    // c0 to c9 are each read once, failures included; c10 and c11 are not.
    EXPECT_EQ(messageReads, 10);

    server.on("GET", kGraph + "/me/chats", {{R"({"error":{"code":"Forbidden"}})", 403}});
    EXPECT_EQ(error("mentions"), R"(API error: {"error":{"code":"Forbidden"}})");
}

TEST_F(TeamsGraphTest, SearchPostsTheQueryAndFlattensTheHits)
{
    // Only the first and the last hit have a resource with something in it, and only they become
    // results. The second container's hits is a text, which is passed over without an error.
    server.on("POST", kGraph + "/search/query", {{R"({"value":[{"hitsContainers":[
        {"hits":[{"summary":"the <c0>plan</c0>","resource":{"id":"m9","chatId":"19:a@thread.v2",
          "createdDateTime":"2026-02-01T10:00:00.5Z","from":{"emailAddress":{"name":"Grace","address":"g@example.com"}}}},
                 {"summary":"no resource"},
                 {"summary":"an empty resource","resource":{}},
                 {"resource":{"id":5}}]},
        {"hits":"not a list"}]}]})"}});
    const QJsonObject data = ok("search", {{"query", "plan"}, {"limit", 3}});
    const TeamsHttpFake::Request sent = server.requestsTo(kGraph + "/search/query").last();
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer AT-1");
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), (QJsonObject{{"requests", QJsonArray{QJsonObject{
        {"entityTypes", QJsonArray{"chatMessage"}}, {"query", QJsonObject{{"queryString", "plan"}}},
        {"from", 0}, {"size", 3}}}}}));
    // Values are copied as they came: the id 5 stays a number, and created_at keeps its fraction
    // ".5", which the chat and message records cut off. Missing texts become "" and a missing
    // sender an empty object.
    EXPECT_EQ(data, (QJsonObject{{"query", "plan"}, {"count", 2}, {"results", QJsonArray{
        QJsonObject{{"summary", "the <c0>plan</c0>"}, {"chat_id", "19:a@thread.v2"}, {"message_id", "m9"},
                    {"created_at", "2026-02-01T10:00:00.5Z"}, {"from", QJsonObject{{"name", "Grace"}, {"address", "g@example.com"}}}},
        QJsonObject{{"summary", ""}, {"chat_id", ""}, {"message_id", 5}, {"created_at", ""}, {"from", QJsonObject()}},
    }}}));
    EXPECT_EQ(error("search"), "query parameter required");
    EXPECT_EQ(error("search", QJsonObject{{"query", 1}}), "Invalid parameter: query must be a text");

    server.on("POST", kGraph + "/search/query", {{R"({"error":{"code":"BadRequest"}})", 400}});
    // An empty query is still a query and is sent, unlike a missing one. A 400 whose body holds an
    // error gives an empty result here, not an error as for chats.
    EXPECT_EQ(ok("search", {{"query", ""}}), (QJsonObject{{"query", ""}, {"count", 0}, {"results", QJsonArray()}}));
    EXPECT_TRUE(QJsonDocument::fromJson(server.requests().last().body).object().value("requests")[0]
                    .toObject().value("size") == 25);
}

TEST_F(TeamsGraphTest, MeCopiesTheProfileAsSent)
{
    EXPECT_EQ(ok("me"), (QJsonObject{{"id", "user-1"}, {"display_name", "Ada Lovelace"}, {"email", "ada@example.com"},
                                     {"job_title", "Engineer"}, {"office_location", "B2"}}));
    // The email falls back to userPrincipalName only when mail is missing. A mail that is there
    // but null is copied as null.
    server.on("GET", kGraph + "/me", {{R"({"id":"u","mail":null,"userPrincipalName":"u@corp"})"}});
    EXPECT_EQ(ok("me").value("email"), QJsonValue(QJsonValue::Null));
    server.on("GET", kGraph + "/me", {{R"({"userPrincipalName":"u@corp"})"}});
    EXPECT_EQ(ok("me").value("email"), "u@corp");
    // An error object is read like a profile without fields: the command succeeds and each value
    // is "".
    server.on("GET", kGraph + "/me", {{R"({"error":{"code":"InvalidAuthenticationToken"}})", 401}});
    EXPECT_EQ(ok("me"), (QJsonObject{{"id", ""}, {"display_name", ""}, {"email", ""}, {"job_title", ""},
                                     {"office_location", ""}}));
}

TEST_F(TeamsGraphTest, ServerFailuresGiveTheCommandsErrors)
{
    server.on("GET", kGraph + "/me/chats", {{R"({"error":{"code":"TooManyRequests"}})", 429}});
    EXPECT_EQ(error("chats"), R"(API error: {"error":{"code":"TooManyRequests"}})");
    // An empty body counts as an API error with nothing behind the colon, not as unreadable JSON.
    server.on("GET", kGraph + "/me/chats", {{""}});
    EXPECT_EQ(error("chats"), "API error: ");
    server.on("GET", kGraph + "/me/chats", {{QByteArray("\xff\x00\xfe", 3)}});
    EXPECT_EQ(error("chats"), "Failed to parse response");
    server.on("GET", kGraph + "/me/chats/19:a@thread.v2/messages", {{R"({"value":[1,2]})"}});
    EXPECT_EQ(error("messages", QJsonObject{{"chat_id", "19:a@thread.v2"}}), R"(API error: {"value":[1,2]})");
    server.on("GET", kGraph + "/me", {{"[]"}});
    EXPECT_EQ(error("me"), "Failed to parse response");
    server.on("POST", kGraph + "/search/query", {{"oops"}});
    EXPECT_EQ(error("search", QJsonObject{{"query", "x"}}), "Failed to parse response");

    // A server that accepts and never answers: the idle limit (1 s here) ends it.
    server.on("GET", kGraph + "/me/chats", {{{}, 200, true}});
    QElapsedTimer timer;
    timer.start();
    const QString timedOut = error("chats");
    EXPECT_TRUE(timedOut.startsWith("Request failed: ")) << timedOut.toStdString();
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(TeamsGraphTest, UnreachableServicesGiveRequestFailed)
{
    // Copies the fixture's options and changes only the two addresses, to a loopback port where no
    // server is expected. The commands go to handle() directly, so that they reach this provider.
    TeamsOptions unreachable = options();
    unreachable.authBaseUrl = QStringLiteral("http://127.0.0.1:9/common/oauth2/v2.0");
    unreachable.graphBaseUrl = QStringLiteral("http://127.0.0.1:9/v1.0");
    TeamsProvider provider(unreachable);
    const BridgeResponse chats = provider.handle("chats", std::nullopt);
    EXPECT_TRUE(chats.error.value_or(QString()).startsWith("Request failed: ")) << chats.error->toStdString();
    const BridgeResponse auth = provider.handle("auth", std::nullopt);
    EXPECT_TRUE(auth.error.value_or(QString()).startsWith("Request failed: "));
    const BridgeResponse poll = provider.handle("auth_poll", QJsonObject{{"device_code", "D"}});
    EXPECT_TRUE(poll.error.value_or(QString()).startsWith("Request failed: "));
}
}

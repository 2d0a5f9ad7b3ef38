/*
 * Sends requests through the static client calls to a fake daemon and checks both ends: the bytes
 * that arrive at the socket and the values, errors and log lines the caller gets. The fake listens
 * on the path derived from HOME, so a temporary home has to be in place before it. A test first
 * sets the reply, then makes the call, then reads back what was received. The last two tests run
 * with no daemon at all and look at how a failed connection is reported. Time limits are
 * process-wide settings of the clients, so tests that change them also check that the usual value
 * returns.
 */
#include "JsonText.h"
#include "LogCapture.h"
#include "support/QtPrinters.h"
#include "data/BridgeClient.h"
#include "data/ClientTimeLimitScope.h"
#include "data/HalvornClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"
#include "support/RequestIds.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

// The smallest reply that counts as a success with data, for tests that look at the request or the
// timing and not at the answer.
const QByteArray ok = R"({"success":true,"data":{}})";

// Each test gets a fixture of its own, so recorded requests and set replies do not carry over from
// one test to the next.
class HalvornClientTest : public ::testing::Test
{
protected:
    // Must stay declared before the daemon: members are built in this order, and socketPath() in
    // the daemon's initializer has to see the temporary home already. Destruction runs the other
    // way, so the daemon goes before its folder does.
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};

    // A fatal failure here keeps the test body from running, where each call would otherwise fail
    // for want of a listener.
    void SetUp() override { ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString(); }

    // The one request received, checked for its single closing line feed.
    QJsonObject onlyRequest()
    {
        const QList<QByteArray> requests = daemon.requests();
        // This check does not end the function, so the empty list is caught separately before
        // first() is called on it.
        EXPECT_EQ(requests.size(), 1);
        if (requests.isEmpty())
            return {};
        // Together the two checks pin the framing: the line ends in a line feed, and since there
        // is just one, none can sit inside the JSON.
        EXPECT_TRUE(requests.first().endsWith("}\n"));
        EXPECT_EQ(requests.first().count('\n'), 1);
        // The id is taken out before the comparison, so the expected texts in the tables can be
        // written without it.
        return withoutRequestId(jsonObject(requests.first()));
    }
};

TEST_F(HalvornClientTest, SocketPathFollowsHome)
{
    EXPECT_EQ(HalvornClient::socketPath(), home.path() + QStringLiteral("/.cache/halvorn/halvorn.sock"));
    // The usual limit that the time limit tests below must find unchanged.
    EXPECT_EQ(HalvornClient::timeout(), std::chrono::seconds(30));
}

TEST_F(HalvornClientTest, QueryLeavesParamsOutOrSendsThemAsGiven)
{
    // An array as data shows that query() hands back the "data" member itself, whatever its JSON
    // type, and not the whole reply object.
    daemon.setDefaultReply(R"({"success":true,"data":[1,2]})");
    struct Case {
        const char *name;
        std::optional<QJsonObject> params;
        const char *expected;
    };
    // No params and empty params are different requests: std::nullopt leaves the member out, while
    // an empty object is sent as "params":{}.
    const Case cases[] = {
        {"none", std::nullopt, R"({"module":"gtd","cmd":"tasks"})"},
        {"empty", QJsonObject{}, R"({"module":"gtd","cmd":"tasks","params":{}})"},
        {"given", QJsonObject{{QStringLiteral("date"), QStringLiteral("2024-03-05")}},
         R"({"module":"gtd","cmd":"tasks","params":{"date":"2024-03-05"}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, because onlyRequest() expects exactly one recorded request and the
        // earlier rounds' would still be counted.
        daemon.clearRequests();
        const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"), c.params);
        ASSERT_TRUE(data);
        EXPECT_EQ(*data, QJsonValue(QJsonArray{1, 2}));
        EXPECT_EQ(onlyRequest(), jsonObject(c.expected));
    }
    // The raw line carries no "params" member at all when none was given.
    daemon.clearRequests();
    HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"));
    EXPECT_FALSE(daemon.requests().value(0).contains("params"));
}

TEST_F(HalvornClientTest, TypedOperationsSendExactRequests)
{
    // The project is left empty on purpose: a reference's links are sent as a full set, so it has
    // to arrive as "project_id":"" and not be missing.
    const GTDReferenceLinks links{QStringLiteral("health"), QString(), {QStringLiteral("t1"), QStringLiteral("t2")}};
    struct Case {
        const char *name;
        // Holds the call back until the loop has cleared the recorded requests; calling while the
        // table is built would mix all the requests together.
        std::function<HalvornOutcome()> run;
        const char *expected;
    };
    // Empty text is treated in two ways. Reference links send it, so empty links give two empty
    // ids and an empty list. A reorder drops it, so an empty predecessor or project leaves just
    // the task_id.
    const Case cases[] = {
        {"complete", [] { return HalvornClient::completeTask(QStringLiteral("t1")); },
         R"({"module":"gtd","cmd":"complete","params":{"task_id":"t1"}})"},
        {"links", [&] { return HalvornClient::updateReferenceLinks(QStringLiteral("r1"), links); },
         R"({"module":"gtd","cmd":"update_reference","params":{"ref_id":"r1","area_id":"health","project_id":"","task_ids":["t1","t2"]}})"},
        {"empty links", [] { return HalvornClient::updateReferenceLinks(QStringLiteral("r1"), {}); },
         R"({"module":"gtd","cmd":"update_reference","params":{"ref_id":"r1","area_id":"","project_id":"","task_ids":[]}})"},
        {"reorder only task", [] { return HalvornClient::reorderTask(QStringLiteral("t1"), QString()); },
         R"({"module":"gtd","cmd":"reorder","params":{"task_id":"t1"}})"},
        {"reorder empty project", [] { return HalvornClient::reorderTask(QStringLiteral("t1"), QString(), QString()); },
         R"({"module":"gtd","cmd":"reorder","params":{"task_id":"t1"}})"},
        {"reorder after in project",
         [] { return HalvornClient::reorderTask(QStringLiteral("t1"), QStringLiteral("t0"), QStringLiteral("p1")); },
         R"({"module":"gtd","cmd":"reorder","params":{"task_id":"t1","after_task_id":"t0","project_id":"p1"}})"},
        {"create reference",
         [] {
             // Mixes absent and empty arguments: content and project are std::nullopt and stay out
             // of the request, while the empty area and the empty task list count as given and are
             // sent as "" and [].
             return HalvornClient::createReference(QStringLiteral("url"), QStringLiteral("Docs"),
                                                   QStringLiteral("https://example.org"), std::nullopt, QString(),
                                                   std::nullopt, QStringList{}, QStringList{QStringLiteral("a")},
                                                   QJsonObject{{QStringLiteral("k"), 1}});
         },
         R"({"module":"gtd","cmd":"create_reference","params":{"type":"url","title":"Docs","uri":"https://example.org","area_id":"","task_ids":[],"tags":["a"],"metadata":{"k":1}}})"},
        {"update reference",
         [] {
             // The null QString still counts as a value for the optional parameter, so
             // "content":"" is sent; the two std::nullopt arguments before it leave no trace.
             return HalvornClient::updateReference(QStringLiteral("r1"), std::nullopt, std::nullopt, QString(),
                                                   QStringLiteral("h"));
         },
         R"({"module":"gtd","cmd":"update_reference","params":{"ref_id":"r1","content":"","area_id":"h"}})"},
        {"access", [] { return HalvornClient::accessReference(QStringLiteral("r1")); },
         R"({"module":"gtd","cmd":"access_reference","params":{"ref_id":"r1"}})"},
        {"archive", [] { return HalvornClient::archiveReference(QStringLiteral("r1")); },
         R"({"module":"gtd","cmd":"archive_reference","params":{"ref_id":"r1"}})"},
        {"delete", [] { return HalvornClient::deleteReference(QStringLiteral("r1")); },
         R"({"module":"gtd","cmd":"delete_reference","params":{"ref_id":"r1"}})"},
    };
    daemon.setDefaultReply(ok);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        daemon.clearRequests();
        const HalvornOutcome outcome = c.run();
        EXPECT_TRUE(outcome.success);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(onlyRequest(), jsonObject(c.expected));
    }
}

// Puts the same reply through a typed operation and through query(), since they report it
// differently: the first tells success and error, the second gives data or nothing.
TEST_F(HalvornClientTest, ReplyOutcomes)
{
    struct Case {
        const char *name;
        QByteArray reply;
        bool success;
        // Without a value for a success; a failure has a text in each of these cases, if need be a
        // general one.
        std::optional<QString> error;
        // Differs from success in one case: {"success":true} without data is a success for the
        // typed operation, but query() has nothing to return.
        bool queryHasData;
    };
    // An unreadable reply gives "Failed to get response", a readable one that is no success gives
    // its error text or "Unknown error". Bad UTF-8 makes the whole reply unreadable: ff occurs in
    // no sequence, c0 af is an overlong form of "/" (2f), ed a0 80 would be the surrogate U+D800,
    // and e2 82 lacks its third byte. "success":"true" is text and not a boolean, so it counts as
    // a failure.
    const Case cases[] = {
        {"not JSON", "garbage\n", false, QStringLiteral("Failed to get response"), false},
        {"cut off", R"({"success":tr)", false, QStringLiteral("Failed to get response"), false},
        {"not an object", R"([{"success":true}])", false, QStringLiteral("Failed to get response"), false},
        {"invalid UTF-8", "{\"success\":true,\"data\":\"\xff\"}", false, QStringLiteral("Failed to get response"), false},
        {"overlong UTF-8", "{\"success\":true,\"data\":\"\xc0\xaf\"}", false, QStringLiteral("Failed to get response"), false},
        {"UTF-8 surrogate", "{\"success\":true,\"data\":\"\xed\xa0\x80\"}", false, QStringLiteral("Failed to get response"), false},
        {"UTF-8 cut short", "{\"success\":true,\"data\":\"\xe2\x82\"}", false, QStringLiteral("Failed to get response"), false},
        {"failure with error", R"({"success":false,"error":"Task not found: x"})", false,
         QStringLiteral("Task not found: x"), false},
        {"failure with non-text error", R"({"success":false,"error":7})", false, QStringLiteral("Unknown error"), false},
        {"failure without error", R"({"success":false})", false, QStringLiteral("Unknown error"), false},
        {"success as text", R"({"success":"true","data":{}})", false, QStringLiteral("Unknown error"), false},
        {"success without data", R"({"success":true})", true, std::nullopt, false},
        {"success with data", R"({"success":true,"data":{"ok":true}})", true, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set as the default because two different commands, complete and tasks, are answered with
        // it in this round.
        daemon.setDefaultReply(c.reply);
        const HalvornOutcome outcome = HalvornClient::completeTask(QStringLiteral("t1"));
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks")).has_value(), c.queryHasData);
    }
}

TEST_F(HalvornClientTest, TypedExtrasAndInboxCount)
{
    // Replies set for one module and command, so the two calls below each get their own data.
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("create_reference"), QByteArray(R"({"success":true,"data":{"ref_id":"r-9"}})"));
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("access_reference"), QByteArray(R"({"success":true,"data":{"is_broken":true}})"));
    EXPECT_EQ(HalvornClient::createReference(QStringLiteral("note"), QStringLiteral("N")).refId, QStringLiteral("r-9"));
    EXPECT_TRUE(HalvornClient::accessReference(QStringLiteral("r-9")).isBroken);

    struct Case {
        QByteArray reply;
        qint64 count;
    };
    // Anything but a number under "count" gives 0: the text "3" is not converted, and a missing
    // member, an array as data and a failure end the same way. A caller cannot tell these from an
    // empty inbox.
    const Case cases[] = {
        {R"({"success":true,"data":{"count":3}})", 3},
        {R"({"success":true,"data":{"count":"3"}})", 0},
        {R"({"success":true,"data":{}})", 0},
        {R"({"success":true,"data":[]})", 0},
        {R"({"success":false,"error":"x"})", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        daemon.setReply(QStringLiteral("gtd"), QStringLiteral("reference_inbox_count"), c.reply);
        daemon.clearRequests();
        EXPECT_EQ(HalvornClient::referenceInboxCount(), c.count);
        EXPECT_EQ(onlyRequest(), jsonObject(R"({"module":"gtd","cmd":"reference_inbox_count"})"));
    }
}

TEST_F(HalvornClientTest, LargeReplyIsJoinedBeforeParsing)
{
    // The titles alone come to 4000 times 40, or 160000 bytes, so the client has to go on reading
    // until the reply is complete; parsing a first part would fail as cut off JSON.
    QJsonArray rows;
    for (int i = 0; i < 4000; ++i)
        rows.append(QJsonObject{{QStringLiteral("task_id"), QStringLiteral("t%1").arg(i)},
                                {QStringLiteral("title"), QString(40, QLatin1Char('x'))}});
    daemon.setReply(QStringLiteral("gtd"), QStringLiteral("tasks"),
                    QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), rows}});
    const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->toArray().size(), 4000);
}

TEST_F(HalvornClientTest, SilentDaemonEndsAtTheTimeLimit)
{
    // A good reply is set, so the failures below can come from the waiting alone and not from what
    // the daemon would say.
    daemon.setDefaultReply(ok);
    daemon.holdReplies(true); // answered only after the client gave up
    // Each request carries its own short limit; the client's usual one
    // stays as it was.
    HalvornRequest metrics = HalvornRequest::metrics();
    metrics.timeLimit = std::chrono::milliseconds(250);
    HalvornRequest complete = HalvornRequest::completeTask(QStringLiteral("t1"));
    complete.timeLimit = std::chrono::milliseconds(250);
    QElapsedTimer timer;
    timer.start();
    // The two calls wait one after the other, about 250 ms each and 500 ms together. The bound of
    // 1200 ms leaves room for a slow machine, yet a single wait at the usual 30 seconds would
    // break it.
    const auto data = HalvornClient::query(metrics);
    const HalvornOutcome outcome = HalvornClient::typed(complete);
    daemon.holdReplies(false);
    EXPECT_FALSE(data);
    EXPECT_EQ(outcome.error, QStringLiteral("Failed to get response"));
    EXPECT_LT(timer.elapsed(), 1200);
    EXPECT_EQ(HalvornClient::timeout(), std::chrono::seconds(30));
}

// A scoped limit holds for the client's requests while it lives, one scope
// inside another included, and the limit before it is back however the
// scope ends: at its end, or early by an exception.
TEST_F(HalvornClientTest, AScopedLimitIsPutBackOnEveryExit)
{
    using std::chrono::milliseconds;
    using Client = ClientTimeLimitScope::Client;
    struct Case {
        Client client;
        // Reads the current limit of the client in the same row, so one loop covers both clients.
        std::chrono::milliseconds (*limit)();
    };
    const Case cases[] = {{Client::Halvorn, &HalvornClient::timeout}, {Client::Bridge, &BridgeClient::timeout}};
    for (const Case &c : cases) {
        // Read afresh and not written as a number, since the two clients need not share the same
        // usual limit.
        const milliseconds usual = c.limit();
        try {
            const ClientTimeLimitScope outer(c.client, milliseconds(700));
            EXPECT_EQ(c.limit(), milliseconds(700));
            {
                const ClientTimeLimitScope inner(c.client, milliseconds(300));
                // Replaces the limit of the running scope without changing what it will put back:
                // after 300 and then 400, its end must bring 700 and not 300.
                inner.set(milliseconds(400));
                EXPECT_EQ(c.limit(), milliseconds(400));
            }
            EXPECT_EQ(c.limit(), milliseconds(700));
            // An early restore does not use the scope up. The 900 set after it takes hold again,
            // and when the exception unwinds the scope, its destructor still has to bring back the
            // usual limit.
            outer.restore();
            EXPECT_EQ(c.limit(), usual);
            outer.set(milliseconds(900));
            throw std::runtime_error("leaves the scope early");
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(c.limit(), usual);
    }
    // Every exchange of the client started inside a scope keeps its limit.
    daemon.setDefaultReply(ok);
    // This request has no limit of its own, unlike those in the test before, so the scope's 250 ms
    // must be what ends it.
    daemon.holdReplies(true);
    QElapsedTimer timer;
    timer.start();
    std::optional<QJsonValue> data;
    {
        const ClientTimeLimitScope scope(Client::Halvorn, milliseconds(250));
        data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics"));
    }
    daemon.holdReplies(false);
    EXPECT_FALSE(data);
    EXPECT_LT(timer.elapsed(), 1200);
}

TEST_F(HalvornClientTest, LogsFailedQueriesWithTheirErrorOnly)
{
    // Has to exist before the first query, or that query's line would not be captured.
    LogCapture capture;
    daemon.setDefaultReply(R"({"success":false,"error":"Task not found: x"})");
    HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("complete"));
    // A failure without an error text gives no log line, so the list below holds the first query's
    // line alone.
    daemon.setDefaultReply(R"({"success":false})");
    HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"));
    HalvornClient::completeTask(QStringLiteral("t1")); // typed operations write no line of their own
    EXPECT_EQ(LogCapture::lines(),
              QStringList{QStringLiteral("[HalvornClient] query failed: module=gtd, cmd=complete, error=Task not found: x")});
}

TEST(HalvornClientWithoutDaemon, NothingAnswers)
{
    // A fresh home with nothing listening: the socket file does not exist, which is where the "No
    // such file or directory" in the log comes from.
    TempHome home;
    LogCapture capture;
    EXPECT_FALSE(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks")));
    EXPECT_EQ(HalvornClient::completeTask(QStringLiteral("t1")).error, QStringLiteral("Failed to get response"));
    EXPECT_EQ(HalvornClient::referenceInboxCount(), 0);
    EXPECT_EQ(LogCapture::lines().value(0),
              QStringLiteral("[HalvornClient] Failed to connect to socket: No such file or directory"));
}

// A home so deep that the socket path does not fit the address: the log
// line says so, for both daemons' clients.
TEST(HalvornClientWithoutDaemon, TooLongSocketPathIsLoggedWithItsReason)
{
    TempHome home;
    // 120 letters on top of the home's path exceed the 108 bytes Linux has for a socket address.
    // The folder is never created, so the logged reason also shows that the length is found out
    // before the missing file.
    const QString deep = home.path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(deep));
    LogCapture capture;
    EXPECT_FALSE(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks")));
    EXPECT_FALSE(BridgeClient::query(QStringLiteral("mail"), QStringLiteral("accounts")));
    // Put back before the checks, because ASSERT_EQ leaves the test at once and would otherwise
    // leave the overlong HOME in place.
    qputenv("HOME", saved);
    const QStringList lines = LogCapture::lines();
    // Stops here on a wrong count, since lines[0] and lines[1] are read without a check of their
    // own. The order is that of the two queries.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[HalvornClient] Failed to connect to socket: Socket path is too long")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[BridgeClient] Failed to connect: Socket path is too long")))
        << lines[1].toStdString();
}

} // namespace

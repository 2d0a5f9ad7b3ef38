/*
 * Checks the path of a request from raw text to reply text: decoding, the choice of module and
 * command, the reply envelope and the JSON writer beneath it. Most router tests send text through
 * a helper that builds a new router and parses the answer, while the tests of repeated request ids
 * keep one router throughout and compare replies byte for byte. Where a command works on files, a
 * temporary home is set up first and the needed folders are made in it, or requested through the
 * router itself.
 */
#include "bridge/BridgeRequest.h"
#include "bridge/BridgeResponse.h"
#include "bridge/JsonWriter.h"
#include "bridge/Router.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {
// An answer that is not a JSON object comes back as an empty object, on which value() yields
// undefined and toBool() yields false.
QJsonObject reply(const QByteArray &request)
{
    return QJsonDocument::fromJson(Router().handle(request)).object();
}
}

TEST(JsonWriterTest, SortsKeysAtEveryLevelAndWritesCompactText)
{
    // Keys are out of order at the top, in a nested object and in an object inside an array, so
    // sorting at just one level is not enough. The null member must be written, not dropped.
    const QJsonObject value{{"zeta", 1}, {"alpha", QJsonObject{{"b", true}, {"a", QJsonValue()}}},
                            {"mid", QJsonArray{QJsonObject{{"y", 1}, {"x", 2}}}}};
    EXPECT_EQ(*JsonWriter::write(value), QByteArray(R"({"alpha":{"a":null,"b":true},"mid":[{"x":2,"y":1}],"zeta":1})"));
}

TEST(JsonWriterTest, EscapesSlashAndControlsButKeepsUtf8)
{
    const QJsonObject value{{"url", "https://example.org/a\"b\\c"}, {"text", QString::fromUtf8("Søren\n\t\x01")}};
    EXPECT_EQ(*JsonWriter::write(value),
              QByteArray("{\"text\":\"S\xC3\xB8ren\\n\\t\\u0001\",\"url\":\"https:\\/\\/example.org\\/a\\\"b\\\\c\"}"));
}

TEST(JsonWriterTest, KeepsIntegersApartFromDoubles)
{
    // The first number is 2^62 + 1, which a double cannot hold: passed through one it would come
    // out ending in 904 instead of 905.
    const struct { QJsonValue value; QByteArray text; } cases[] = {
        {QJsonValue(qint64(4611686018427387905LL)), "4611686018427387905"},
        {QJsonValue(qint64(-7)), "-7"},
        {QJsonValue(2.5), "2.5"},
        {QJsonValue(2.0), "2"}, // a whole number is an integer, as a reader takes it
        {QJsonValue(0.1), "0.1"},
        {QJsonValue(1e300), "1e+300"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(*JsonWriter::write(c.value), c.text) << c.text.constData();
    // What a client sends comes back as the same kind.
    const QJsonObject parsed = QJsonDocument::fromJson(R"({"i":9007199254740993,"d":7.5,"w":3.0})").object();
    EXPECT_TRUE(JsonWriter::isInteger(parsed.value("i")));
    // This is 2^53 + 1, the first whole number a double cannot represent; a parser or writer that
    // went through double would give ...992.
    EXPECT_EQ(*JsonWriter::write(parsed.value("i")), QByteArray("9007199254740993"));
    EXPECT_FALSE(JsonWriter::isInteger(parsed.value("d")));
    // 3.0 counts as an integer although it was sent with a decimal point, so the whole-number test
    // goes by value and not by spelling.
    EXPECT_TRUE(JsonWriter::isInteger(parsed.value("w")));
}

TEST(BridgeResponseTest, NonFiniteDataGivesTheFallbackText)
{
    // JSON has no form for infinity, so the writer cannot encode this reply and toJSON() has to
    // answer with a text of its own.
    const QByteArray text = BridgeResponse::ok("calendar", std::numeric_limits<double>::infinity()).toJSON();
    // This text puts success before error, unlike the sorted envelope of ordinary replies, so the
    // prefix must be compared in this order.
    EXPECT_TRUE(text.startsWith(R"({"success":false,"error":"encoding failed: )")) << text.constData();
    EXPECT_TRUE(text.endsWith("\"}"));
    // The reason is placed inside a JSON string, so it must not break the text; parsing it again
    // proves that.
    EXPECT_TRUE(QJsonDocument::fromJson(text).isObject());
}

TEST(BridgeResponseTest, ErrorReplyHasNoDataAndSortedKeys)
{
    const QByteArray text = BridgeResponse::failure("mail", "x").toJSON();
    // The comparison stops at the timestamp, whose value differs from run to run.
    EXPECT_TRUE(text.startsWith(R"({"error":"x","module":"mail","success":false,"timestamp":)")) << text.constData();
    // This searches the whole text, so the module and error used above must not contain the word
    // themselves.
    EXPECT_FALSE(text.contains("data"));
}

TEST(BridgeRequestTest, ParamsMissingOrNullGiveNoMap)
{
    QString error;
    // The second text also carries an unknown key, which decoding must ignore rather than reject.
    for (const QByteArray &text : {QByteArray(R"({"module":"m","cmd":"c"})"),
                                  QByteArray(R"({"module":"m","cmd":"c","params":null,"extra":1})")}) {
        const auto request = BridgeRequest::decode(text, &error);
        ASSERT_TRUE(request) << text.constData();
        // Missing and null both give no params at all, which is not the same as an empty object.
        EXPECT_FALSE(request->params.has_value());
    }
    const auto request = BridgeRequest::decode(R"({"module":"m","cmd":"c","params":{"a":1}})", &error);
    ASSERT_TRUE(request && request->params);
    EXPECT_EQ(request->params->value("a").toInteger(), 1);
    EXPECT_EQ(request->toJson().value("params").toObject().value("a").toInteger(), 1);
}

TEST(RouterTest, PingAnswersPongWithSortedEnvelope)
{
    // A line end after the request is accepted, while the reply carries none.
    const QByteArray text = Router().handle(R"({"module":"bridge","cmd":"ping"})" "\n");
    EXPECT_TRUE(text.startsWith(R"({"data":{"pong":true},"module":"bridge","success":true,"timestamp":)")) << text.constData();
    EXPECT_FALSE(text.endsWith('\n'));
}

TEST(RouterTest, MalformedRequestsAreInvalidJsonOfModuleBridge)
{
    // Being valid JSON is not enough: an array at the top, a missing cmd, a module that is a
    // number and params that are a list are refused alike. 1e400 is beyond the range of a double,
    // so the number cannot be taken over.
    const QByteArray cases[] = {
        "not json",
        "[1,2]",
        R"({"module":"bridge"})",
        R"({"module":5,"cmd":"ping"})",
        R"({"module":"bridge","cmd":"ping","params":[1]})",
        R"({"module":"bridge","cmd":"ping","params":{"n":1e400}})",
        "",
    };
    for (const QByteArray &text : cases) {
        const QJsonObject object = reply(text);
        EXPECT_FALSE(object.value("success").toBool()) << text.constData();
        // Even a request whose module cannot be read gets a module name in its reply, so a client
        // can rely on the field.
        EXPECT_EQ(object.value("module").toString(), "bridge") << text.constData();
        EXPECT_TRUE(object.value("error").toString().startsWith("Invalid JSON: ")) << text.constData();
        // The parser's message must stay on a single line.
        EXPECT_FALSE(object.value("error").toString().contains('\n'));
    }
}

TEST(RouterTest, TextEndsAtNulAndBadUtf8IsReplaced)
{
    // The size is given because a QByteArray built from the literal alone would stop at the first
    // NUL. It is 32 bytes of request, the NUL, 7 bytes of trailing text and the NUL that closes
    // the literal: 41.
    EXPECT_TRUE(reply(QByteArray(R"({"module":"bridge","cmd":"ping"})" "\0garbage", 41)).value("success").toBool());
    const QJsonObject object = reply("{\"module\":\"x\xff\",\"cmd\":\"c\"}");
    // The byte FF cannot occur in UTF-8 and becomes U+FFFD, written EF BF BD. The request is still
    // decoded, and its module name comes back in the reply.
    EXPECT_EQ(object.value("module").toString(), QString::fromUtf8("x\xEF\xBF\xBD"));
}

TEST(RouterTest, UnknownModulesAndCommands)
{
    // Module and command names are matched with their case, and the reply repeats the module
    // exactly as it was sent, even when it is unknown.
    const struct { QByteArray request; QString module; QString error; } cases[] = {
        {R"({"module":"notes","cmd":"list"})", "notes", "Unknown module: notes"},
        {R"({"module":"Bridge","cmd":"ping"})", "Bridge", "Unknown module: Bridge"},
        {R"({"module":"bridge","cmd":"Ping"})", "bridge", "Unknown command: Ping"},
    };
    for (const auto &c : cases) {
        const QJsonObject object = reply(c.request);
        EXPECT_FALSE(object.value("success").toBool());
        EXPECT_EQ(object.value("module").toString(), c.module);
        EXPECT_EQ(object.value("error").toString(), c.error);
        EXPECT_FALSE(object.contains("data"));
    }
}

// A parameter of the wrong kind is refused with its name, in every module;
// null counts as absent. (halvornd refuses the same way.)
TEST(RouterTest, AParameterOfTheWrongKindIsRefusedByName)
{
    TempHome home;
    const struct
    {
        const char *request;
        const char *error;
    } cases[] = {
        {R"({"module":"calendar","cmd":"upcoming","params":{"days":"3"}})", "Invalid parameter: days must be a whole number"},
        {R"({"module":"calendar","cmd":"upcoming","params":{"days":7.5}})", "Invalid parameter: days must be a whole number"},
        {R"({"module":"calendar","cmd":"events","params":{"calendar":5}})", "Invalid parameter: calendar must be a text"},
        {R"({"module":"reminders","cmd":"list","params":{"include_completed":1}})",
         "Invalid parameter: include_completed must be true or false"},
        {R"({"module":"calendar","cmd":"create","params":{"title":"x","start":"2024-03-01","end":"2024-03-01","invitees":["a",2]}})",
         "Invalid parameter: invitees must be a list of texts"},
        {R"({"module":"contacts","cmd":"search","params":{"query":"a","limit":"10"}})",
         "Invalid parameter: limit must be a whole number"},
        {R"({"module":"imap_accounts","cmd":"get_password","params":{"server":["x"],"username":"u"}})",
         "Invalid parameter: server must be a text"},
    };
    // The folders must exist for the parameters to be looked at: without its root, the reminders
    // module answers that access is denied.
    ASSERT_TRUE(QDir().mkpath(home.filePath(".local/share/halvorn/calendars/Home")));
    ASSERT_TRUE(QDir().mkpath(home.filePath(".local/share/halvorn/reminders/Inbox")));
    ASSERT_TRUE(QDir().mkpath(home.filePath(".local/share/halvorn/contacts")));
    for (const auto &c : cases) {
        const QJsonObject r = reply(c.request);
        // The default of true makes a reply without a success field fail here instead of passing
        // as a refusal.
        EXPECT_FALSE(r.value("success").toBool(true)) << c.request;
        EXPECT_EQ(r.value("error").toString(), QString::fromUtf8(c.error)) << c.request;
    }
    // Null is no value: the default applies.
    const QJsonObject upcoming = reply(R"({"module":"calendar","cmd":"upcoming","params":{"days":null}})");
    EXPECT_TRUE(upcoming.value("success").toBool()) << QJsonDocument(upcoming).toJson().constData();
}

TEST(RouterTest, StatusReportsFolderAccessAndRequestPermissionsCreatesRoots)
{
    TempHome home;
    QJsonObject data = reply(R"({"module":"bridge","cmd":"status"})").value("data").toObject();
    // QJsonObject returns its keys sorted, so the list is written in alphabetical order; a new
    // status field has to be added here.
    EXPECT_EQ(data.keys(), (QStringList{"build", "calendar_access", "contacts_access", "mail_access", "reminders_access",
                                        "teams_configured", "version"}));
    // Version and build are spelled out, so raising either one means changing these lines as well.
    EXPECT_EQ(data.value("version").toString(), "0.4.1");
    EXPECT_EQ(data.value("build").toString(), "4");
    EXPECT_FALSE(data.value("calendar_access").toBool());
    EXPECT_FALSE(data.value("teams_configured").toBool());

    // A root that is a file cannot be granted; the others are created.
    home.writeFile(".config/halvorn/bridge.json", R"({"contacts_root":"~/not-a-folder"})");
    home.writeFile("not-a-folder", "x");
    data = reply(R"({"module":"bridge","cmd":"request_permissions"})").value("data").toObject();
    // One root that fails does not stop the others, and `requested` is true all the same; the
    // access fields tell what was really gained.
    EXPECT_EQ(data, (QJsonObject{{"reminders_access", true}, {"calendar_access", true}, {"contacts_access", false},
                                 {"requested", true}}));
    EXPECT_TRUE(QDir(home.filePath(".local/share/halvorn/calendars")).exists());
    // A new status request sees the folder just made.
    EXPECT_TRUE(reply(R"({"module":"bridge","cmd":"status"})").value("data").toObject().value("calendar_access").toBool());

    // A fresh install has a calendar and a reminder list to create items in.
    const QJsonObject event = reply(R"({"module":"calendar","cmd":"create","params":{"title":"First","start":"2030-01-02"}})");
    EXPECT_TRUE(event.value("success").toBool()) << event.value("error").toString().toStdString();
    // No calendar was named in the request, so the event goes into the one that
    // request_permissions made.
    EXPECT_EQ(event.value("data").toObject().value("calendar").toString(), "Calendar");
    const QJsonObject task = reply(R"({"module":"reminders","cmd":"create","params":{"title":"First"}})");
    EXPECT_TRUE(task.value("success").toBool()) << task.value("error").toString().toStdString();
    EXPECT_EQ(task.value("data").toObject().value("list").toString(), "Reminders");
}

// A change sent again with its request id (a client that gave up waiting)
// is made once and answered with the first reply; without an id, or with
// another one, it is made again. A read with an id is always answered
// afresh, and a change that failed is not remembered.
TEST(RouterTest, AChangeRepeatedWithItsRequestIdIsMadeOnce)
{
    TempHome home;
    const QString calendars = home.filePath(".local/share/halvorn/calendars/");
    ASSERT_TRUE(QDir().mkpath(calendars + "Home"));
    // One router serves the whole test, so a repeated id reaches the same object that answered it
    // first.
    const Router router;
    const auto send = [&router](const QByteArray &request) { return router.handle(request); };
    const auto events = [&] { return QDir(calendars + "Home").entryList({"*.ics"}, QDir::Files).size(); };
    // The closing brace is left off on purpose: each use adds either a request id with the brace
    // or the brace alone.
    const QByteArray create = R"({"module":"calendar","cmd":"create","params":{"title":"Dentist","start":"2030-01-02"})";

    const QByteArray first = send(create + R"(,"request_id":"k-1-a"})");
    EXPECT_TRUE(QJsonDocument::fromJson(first).object().value("success").toBool()) << first.constData();
    // The replies are compared as bytes, timestamp included, so the second must be the remembered
    // first reply and not a new one that looks alike.
    EXPECT_EQ(send(create + R"(,"request_id":"k-1-a"})"), first);
    EXPECT_EQ(events(), 1);
    send(create + R"(,"request_id":"k-1-b"})");
    send(create + "}");
    // The first change counts once, the one under a new id and the one without an id once each: 1
    // + 1 + 1 = 3. The same title and start do not make an event a duplicate.
    EXPECT_EQ(events(), 3);

    const QByteArray list = R"({"module":"calendar","cmd":"calendars","request_id":"k-1-c"})";
    const auto calendarCount = [&] {
        return QJsonDocument::fromJson(send(list)).object().value("data").toObject().value("count").toInt();
    };
    EXPECT_EQ(calendarCount(), 1);
    ASSERT_TRUE(QDir().mkpath(calendars + "Work"));
    // The same id is sent twice, but the folder added in between shows up, so the reading was done
    // again.
    EXPECT_EQ(calendarCount(), 2);

    // A refused change is not remembered: the id sent again is made then.
    const QByteArray refused = send(R"({"module":"calendar","cmd":"create","params":{"start":"2030-01-02"},)"
                                    R"("request_id":"k-1-d"})");
    EXPECT_FALSE(QJsonDocument::fromJson(refused).object().value("success").toBool(true)) << refused.constData();
    // The id of the refused request, which had no title, is now used with a complete one. Had the
    // refusal been remembered, it would come back here and the count would stay at 3.
    const QByteArray made = send(create + R"(,"request_id":"k-1-d"})");
    EXPECT_TRUE(QJsonDocument::fromJson(made).object().value("success").toBool()) << made.constData();
    EXPECT_EQ(events(), 4);
}

// Each change of a reminder sent again with its request id is answered with
// the first reply and not made again, even after another change of the same
// reminder came between: a created reminder is not made twice, an update or a
// completion does not undo what came after it, a deletion answers as the
// first did instead of "not found".
TEST(RouterTest, AReminderChangeRepeatedWithItsRequestIdIsMadeOnce)
{
    TempHome home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(".local/share/halvorn/reminders/Inbox")));
    const Router router;
    const auto send = [&router](const QByteArray &request) { return router.handle(request); };
    const auto data = [](const QByteArray &reply) { return QJsonDocument::fromJson(reply).object().value("data").toObject(); };
    const auto all = [&] {
        return data(send(R"({"module":"reminders","cmd":"list","params":{"include_completed":true}})"))
            .value("reminders")
            .toArray();
    };
    const QByteArray create = R"({"module":"reminders","cmd":"create","params":{"title":"Call Ann"},"request_id":"r-1"})";
    const QByteArray made = send(create);
    const QString id = data(made).value("id").toString();
    // The cases below build their requests from this id, so there is no point in going on without
    // it.
    ASSERT_FALSE(id.isEmpty()) << made.constData();
    const QByteArray withId = "\"id\":\"" + id.toUtf8() + '"';
    const auto reminder = [&] { return data(send(R"({"module":"reminders","cmd":"get","params":{)" + withId + "}}")); };

    // The cases share one reminder and run in order, so each starts from what the one before left
    // behind; the deletion has to come last.
    struct Case
    {
        const char *what;
        QByteArray change;  // sent with its request id, then again
        QByteArray between; // another change of the same reminder, without an id
        // Run after the repeat, to see that the state left by `between` still stands.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"create", create, R"({"module":"reminders","cmd":"update","params":{)" + withId + R"(,"title":"Call Bo"}})",
         [&] { EXPECT_EQ(all().size(), 1); }},
        {"update", R"({"module":"reminders","cmd":"update","params":{)" + withId + R"(,"title":"Call Cy"},"request_id":"r-2"})",
         R"({"module":"reminders","cmd":"update","params":{)" + withId + R"(,"title":"Call Di"}})",
         [&] { EXPECT_EQ(reminder().value("title").toString(), "Call Di"); }},
        {"complete", R"({"module":"reminders","cmd":"complete","params":{)" + withId + R"(},"request_id":"r-3"})",
         R"({"module":"reminders","cmd":"update","params":{)" + withId + R"(,"completed":false}})",
         [&] { EXPECT_FALSE(reminder().value("is_completed").toBool(true)); }},
        {"delete", R"({"module":"reminders","cmd":"delete","params":{)" + withId + R"(},"request_id":"r-4"})", QByteArray(),
         [&] { EXPECT_TRUE(all().isEmpty()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The creation was already sent to learn the id, so its reply is taken from there; sending
        // it here would make the repeat below the third sending.
        const QByteArray first = c.change == create ? made : send(c.change);
        EXPECT_TRUE(QJsonDocument::fromJson(first).object().value("success").toBool()) << first.constData();
        // The deletion has no change in between, as nothing is left to change.
        if (!c.between.isEmpty()) {
            const QByteArray between = send(c.between);
            EXPECT_TRUE(QJsonDocument::fromJson(between).object().value("success").toBool()) << between.constData();
        }
        // If the update were made again, the title would go back from "Call Di" to "Call Cy"; a
        // second deletion would answer that the reminder is not found. Equal bytes and the check
        // that follows rule out both.
        EXPECT_EQ(send(c.change), first);
        c.check();
    }
}

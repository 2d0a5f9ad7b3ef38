/*
 * Runs reminder commands against a throwaway home folder and checks both the JSON replies and the
 * .ics files left on disk. A fixture writes two lists, two tasks and a default-list setting before
 * each reminders test; requests then pass through one helper that builds a provider per call and
 * turns a refused parameter into an error reply, and a second helper unwraps the data of a
 * successful one. The recurrence test also compares file text before and after a completion, to
 * see which lines survive. Date parsing and formatting are checked directly, without the fixture.
 */
#include "platform/ParamReader.h"
#include "bridge/DateFormatters.h"
#include "bridge/RemindersProvider.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <libical/ical.h>

// A namespace of its own: test files are compiled together in batches.
namespace reminders_provider_test {

namespace {
const QString kRoot = QStringLiteral(".local/share/halvorn/reminders/");

BridgeResponse call(const QString &cmd, const QJsonObject &params = {})
{
    // A refused parameter is answered as the router answers it.
    try {
        // An empty object is passed on as no parameters at all, so call("get") stands for a
        // request without params.
        return RemindersProvider().handle(cmd, params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params));
    } catch (const ParamReader::Refusal &refusal) {
        return BridgeResponse::failure(QStringLiteral("reminders"), QString::fromStdString(refusal.what()));
    }
}

// A failed reply is recorded as a test failure with its error text, but the function still returns
// an empty object, so the caller goes on and its checks see missing values.
QJsonObject data(const BridgeResponse &response)
{
    EXPECT_TRUE(response.success) << (response.error ? qPrintable(*response.error) : "");
    return response.data.value_or(QJsonValue()).toObject();
}

// `extra` must consist of whole lines, each ending in CRLF, because END:VTODO is appended directly
// to it. The title follows from the uid: "t1" gives "Task t1".
QByteArray todo(const QByteArray &uid, const QByteArray &extra)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:Task " + uid + "\r\n" + extra
        + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

class RemindersProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.writeFile(kRoot + "a-errands/displayname", "Errands");
        home.writeFile(kRoot + "b-inbox/displayname", "Inbox");
        home.writeFile(kRoot + "b-inbox/1.ics", todo("t1", "PRIORITY:5\r\nURL:https://example.org/t\r\n"));
        home.writeFile(kRoot + "b-inbox/2.ics", todo("t2", "STATUS:COMPLETED\r\nCOMPLETED:20240101T100000Z\r\n"));
        // The default is the second folder by name, so a provider that simply took the first list
        // would fail the tests that expect b-inbox.
        home.writeFile(".config/halvorn/bridge.json", R"({"default_reminder_list":"b-inbox"})");
    }
    // gtest builds a new fixture object for each test, so files written by one test are gone for
    // the next.
    TempHome home;
};
}

TEST_F(RemindersProviderTest, ListsWithDefault)
{
    const QJsonObject reply = data(call("lists"));
    EXPECT_EQ(reply.value("count").toInt(), 2);
    EXPECT_EQ(reply.value("lists").toArray().at(1).toObject(),
              (QJsonObject{{"id", "b-inbox"}, {"title", "Inbox"}, {"is_default", true}}));
}

TEST_F(RemindersProviderTest, ListMatchesTitleIgnoringCaseAndHidesCompleted)
{
    // "inbox" equals neither folder name, so only a match on the title can find b-inbox. Of its
    // two tasks t2 is completed, which leaves a count of 1.
    const QJsonObject reply = data(call("list", {{"list", "inbox"}}));
    ASSERT_EQ(reply.value("count").toInt(), 1);
    const QJsonObject record = reply.value("reminders").toArray().at(0).toObject();
    // The whole object is compared, so a key added to the reply, such as an empty due_date, fails
    // here too.
    EXPECT_EQ(record, (QJsonObject{{"id", "t1"}, {"title", "Task t1"}, {"list", "Inbox"}, {"list_id", "b-inbox"},
                                   {"is_completed", false}, {"priority", 5}, {"has_due_date", false},
                                   {"url", "https://example.org/t"}}));
    EXPECT_EQ(data(call("list", {{"include_completed", true}})).value("count").toInt(), 2);
    EXPECT_EQ(call("list", {{"include_completed", 1}}).error.value_or(""),
              "Invalid parameter: include_completed must be true or false");
    // Listing an unknown list is an error, while creating in one falls back to the default list.
    EXPECT_EQ(call("list", {{"list", "Nope"}}).error.value_or(""), "List not found: Nope");
}

TEST_F(RemindersProviderTest, CreateUpdateCompleteDelete)
{
    const QJsonObject created = data(call("create", {{"title", "Buy milk"}, {"list", "no such list"},
                                                    {"due_date", "2031-05-06"}, {"notes", "2 l"}}));
    const QString id = created.value("id").toString();
    EXPECT_EQ(created.value("list_id").toString(), "b-inbox");
    EXPECT_TRUE(created.value("has_due_date").toBool());
    // A date without a time means midnight local time, so the expected text is built with the same
    // formatter and holds in whatever time zone the test runs.
    EXPECT_EQ(created.value("due_date").toString(), DateFormatters::iso8601(QDateTime(QDate(2031, 5, 6), QTime(0, 0))));
    EXPECT_TRUE(created.contains("created"));
    ASSERT_TRUE(QFile::exists(home.filePath(kRoot + "b-inbox/" + id + ".ics")));

    // An unreadable date leaves the due date; an empty one removes it.
    EXPECT_EQ(data(call("update", {{"id", id}, {"due_date", "someday"}})).value("due_date"), created.value("due_date"));
    // An update tells an absent parameter from an empty one: the title is not sent and stays, the
    // empty due_date takes the date away.
    const QJsonObject cleared = data(call("update", {{"id", id}, {"due_date", ""}, {"completed", true}}));
    EXPECT_FALSE(cleared.contains("due_date"));
    EXPECT_FALSE(cleared.value("has_due_date").toBool());
    EXPECT_TRUE(cleared.value("is_completed").toBool());
    EXPECT_TRUE(cleared.contains("completion_date"));
    const QJsonObject reopened = data(call("update", {{"id", id}, {"completed", false}, {"list", "Errands"}}));
    EXPECT_FALSE(reopened.value("is_completed").toBool());
    EXPECT_FALSE(reopened.contains("completion_date"));
    // Errands exists, yet the reminder stays in b-inbox: an update does not move it to the list it
    // names.
    EXPECT_EQ(reopened.value("list_id").toString(), "b-inbox");

    EXPECT_EQ(data(call("complete", {{"id", id}})), (QJsonObject{{"completed", true}, {"id", id}}));
    EXPECT_TRUE(data(call("get", {{"id", id}})).value("is_completed").toBool());
    EXPECT_EQ(data(call("delete", {{"id", id}})), (QJsonObject{{"deleted", true}, {"id", id}}));
    EXPECT_EQ(call("delete", {{"id", id}}).error.value_or(""), "Reminder not found: " + id);
}

TEST_F(RemindersProviderTest, ParameterErrorsAndAccess)
{
    EXPECT_EQ(call("get").error.value_or(""), "id parameter required");
    EXPECT_EQ(call("get", {{"id", 3}}).error.value_or(""), "Invalid parameter: id must be a text");
    EXPECT_EQ(call("create", {{"title", ""}}).error.value_or(""), "title parameter required");
    EXPECT_EQ(call("frobnicate").error.value_or(""), "Unknown command: frobnicate");
    // From here on the provider finds no reminders folder. The same unknown command now gets
    // another error, which shows that access is checked before the command name.
    TempHome empty;
    EXPECT_EQ(call("frobnicate").error.value_or(""), "Reminders access denied");
}

TEST(DateFormattersTest, ReadsTheFourFormsAndNothingElse)
{
    const QDateTime localMidnight(QDate(2024, 3, 5), QTime(0, 0));
    EXPECT_EQ(DateFormatters::parse("2024-03-05"), localMidnight);
    EXPECT_EQ(DateFormatters::parse("2024-03-05T10:20:30"), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(DateFormatters::parse("2024-03-05 10:20"), QDateTime(QDate(2024, 3, 5), QTime(10, 20)));
    // The offset is applied: 10:20:30 at +02:00 is 08:20:30 UTC. QDateTime compares moments, so
    // the zone kept in the result does not matter.
    EXPECT_EQ(DateFormatters::parse("2024-03-05T10:20:30+02:00"), QDateTime(QDate(2024, 3, 5), QTime(8, 20, 30), Qt::UTC));
    // "2024-02-30" has the right shape but names no real day, and the fraction of a second in the
    // third text makes an otherwise readable time unreadable.
    for (const char *bad : {"", "2024/03/05", "2024-03-05T10:20:30.5Z", "2024-02-30", "tomorrow"})
        EXPECT_FALSE(DateFormatters::parse(bad).has_value()) << bad;
    EXPECT_FALSE(DateFormatters::parseCalendarDate("2024-03-05T10:20:30").has_value());
    EXPECT_EQ(DateFormatters::iso8601(QDateTime(QDate(2024, 3, 5), QTime(8, 20, 30), Qt::UTC)), "2024-03-05T08:20:30Z");
}

// Tasks without a UID in one file each stand alone, and a file that cannot
// be read is named in the reply.
TEST_F(RemindersProviderTest, TasksWithoutUidStandAloneAndSkippedFilesAreNamed)
{
    // Without a UID the id comes from the file name: the first task is "export", the second
    // "export#2", and `get` accepts that id as well.
    home.writeFile(kRoot + "a-errands/export.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nSUMMARY:Milk\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nSUMMARY:Bread\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    home.writeFile(kRoot + "a-errands/broken.ics", "no calendar here\n");
    ::testing::internal::CaptureStdout();
    const QJsonObject reply = data(call("list", {{"list", "Errands"}}));
    ::testing::internal::GetCapturedStdout();
    // Id and title are joined into one text so that the comparison also proves which title belongs
    // to which id.
    QStringList ids;
    for (const QJsonValue &reminder : reply.value("reminders").toArray())
        ids.append(reminder.toObject().value("id").toString() + ' ' + reminder.toObject().value("title").toString());
    EXPECT_EQ(ids, (QStringList{"export Milk", "export#2 Bread"}));
    EXPECT_EQ(reply.value("skipped_files").toArray(),
              (QJsonArray{QJsonObject{{"file", "a-errands/broken.ics"}, {"reason", "not an iCalendar file"}}}));
    EXPECT_EQ(data(call("get", {{"id", "export#2"}})).value("title").toString(), "Bread");
}

// Completing a recurring reminder completes that occurrence only, as
// todoman does: the completed one stays (its RRULE gone) and the series goes
// on in a new reminder due at the next occurrence, with every other line of
// the reminder (alarms, properties we do not know) as it was.
TEST_F(RemindersProviderTest, CompletingARecurringReminderCompletesOneOccurrence)
{
    struct Case
    {
        const char *uid;
        QByteArray lines;
        QList<QByteArray> next; // lines of the next occurrence; empty when the series ends
    };
    // The trigger is relative, 15 minutes ahead, so the alarm can be carried over unchanged while
    // the dates move.
    const QByteArray alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Soon\r\nEND:VALARM\r\n";
    // Monthly from 31 January skips February, which has no 31st, and lands on 31 March. With
    // COUNT=3 the dates are 1, 2 and 3 January; the excluded 2nd still uses up one, so the 3rd
    // comes next with COUNT=1. Weekly from 5 January gives the 12th, past the UNTIL of the 10th,
    // so that series ends. Without a date the reminder is simply renewed, and a rule that cannot
    // be read yields no successor.
    const Case cases[] = {
        {"weekly", "DUE;TZID=Europe/Berlin:20270105T090000\r\nRRULE:FREQ=WEEKLY\r\nX-KEEP;X-P=\"a:b\":yes\r\n" + alarm,
         {"DUE;TZID=Europe/Berlin:20270112T090000", "RRULE:FREQ=WEEKLY", "X-KEEP;X-P=\"a:b\":yes", "TRIGGER:-PT15M"}},
        {"month-end", "DUE;VALUE=DATE:20270131\r\nRRULE:FREQ=MONTHLY\r\n", {"DUE;VALUE=DATE:20270331"}},
        {"start-due", "DTSTART:20270104T080000Z\r\nDUE:20270104T100000Z\r\nRRULE:FREQ=DAILY;INTERVAL=2\r\n",
         {"DTSTART:20270106T080000Z", "DUE:20270106T100000Z"}},
        {"count", "DUE:20270101T090000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEXDATE:20270102T090000\r\n",
         {"DUE:20270103T090000", "RRULE:FREQ=DAILY;COUNT=1", "EXDATE:20270102T090000"}},
        {"last-of-count", "DUE:20270101T090000\r\nRRULE:FREQ=DAILY;COUNT=1\r\n", {}},
        {"past-until", "DUE;VALUE=DATE:20270105\r\nRRULE:FREQ=WEEKLY;UNTIL=20270110\r\n", {}},
        {"undated", "RRULE:FREQ=WEEKLY\r\n", {"RRULE:FREQ=WEEKLY", "STATUS:NEEDS-ACTION"}},
        {"unreadable", "DUE:20270101T090000\r\nRRULE:FREQ=FORTNIGHTLY\r\n", {}},
    };
    // All files are written before the first completion, so each case runs beside the others in
    // one folder. The started status and the 40 percent give completion something to reset.
    for (const Case &c : cases)
        home.writeFile(kRoot + "a-errands/" + c.uid + ".ics",
                       todo(c.uid, "DTSTAMP:20261201T120000Z\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n" + c.lines));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uid);
        const QByteArray before = home.readFile(kRoot + "a-errands/" + c.uid + ".ics");
        EXPECT_EQ(data(call("complete", {{"id", c.uid}})), (QJsonObject{{"completed", true}, {"id", c.uid}}));
        // The occurrence is completed; it recurs no more when the series goes on.
        const QByteArray after = home.readFile(kRoot + "a-errands/" + c.uid + ".ics");
        EXPECT_TRUE(data(call("get", {{"id", c.uid}})).value("is_completed").toBool());
        // The rule is dropped only when a successor carries it on; a series that ends keeps its
        // RRULE in the completed file.
        EXPECT_EQ(after.contains("RRULE"), c.next.isEmpty()) << after.constData();
        // Splitting at the line feed leaves the carriage return on each line, so adding '\n' again
        // checks for the line with its CRLF ending.
        for (const QByteArray &line : before.split('\n')) {
            if (!line.startsWith("RRULE") && !line.startsWith("DTSTAMP") && !line.startsWith("STATUS")
                && !line.startsWith("PERCENT-COMPLETE")) {
                EXPECT_TRUE(after.contains(line + '\n')) << line.constData();
            }
        }

        // The list leaves out completed reminders, so what is found under the same title is the
        // new occurrence alone.
        QList<QJsonObject> others;
        for (const QJsonValue &r : data(call("list", {{"list", "Errands"}})).value("reminders").toArray())
            if (r.toObject().value("title").toString() == QString("Task ") + c.uid)
                others.append(r.toObject());
        if (c.next.isEmpty()) {
            EXPECT_TRUE(others.isEmpty());
            continue;
        }
        // This has to stop the test, since first() on an empty list is not allowed.
        ASSERT_EQ(others.size(), 1);
        const QString nextId = others.first().value("id").toString();
        EXPECT_NE(nextId, c.uid);
        const QByteArray next = home.readFile(kRoot + "a-errands/" + nextId + ".ics");
        EXPECT_TRUE(next.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\n")) << next.constData();
        EXPECT_TRUE(next.contains("UID:" + nextId.toUtf8() + "\r\n"));
        EXPECT_TRUE(next.contains("STATUS:NEEDS-ACTION\r\n"));
        // The colon matters: it picks the COMPLETED property and would not match a STATUS line.
        EXPECT_FALSE(next.contains("COMPLETED:"));
        EXPECT_FALSE(next.contains("PERCENT-COMPLETE"));
        for (const QByteArray &line : c.next)
            EXPECT_TRUE(next.contains(line + "\r\n")) << line.constData() << "\n" << next.constData();
        // Completing the completed occurrence again makes no new one.
        const QDir folder(home.filePath(kRoot + "a-errands"));
        // Comparing file names before and after catches an extra occurrence whatever id it was
        // given.
        const QStringList files = folder.entryList({"*.ics"});
        data(call("complete", {{"id", c.uid}}));
        EXPECT_EQ(folder.entryList({"*.ics"}), files);
    }
    // Through `update` with completed true and a new title, the next
    // occurrence takes the title too.
    home.writeFile(kRoot + "b-inbox/daily.ics", todo("daily", "DUE:20270101T090000\r\nRRULE:FREQ=DAILY\r\n"));
    const QJsonObject updated = data(call("update", {{"id", "daily"}, {"completed", true}, {"title", "Walk"}}));
    EXPECT_TRUE(updated.value("is_completed").toBool());
    QStringList walks;
    for (const QJsonValue &r : data(call("list", {{"list", "Inbox"}})).value("reminders").toArray())
        if (r.toObject().value("title").toString() == "Walk")
            walks.append(r.toObject().value("due_date").toString());
    // One entry proves that the completed reminder is hidden and a single successor exists; daily
    // from 1 January 09:00 gives 2 January 09:00.
    EXPECT_EQ(walks, (QStringList{DateFormatters::iso8601(QDateTime(QDate(2027, 1, 2), QTime(9, 0)))}));
}

} // namespace reminders_provider_test

/*
 * Sends commands to the calendar provider over a temporary home and checks the JSON that comes
 * back. Tests write small .ics files below the calendars root, run a command through call(), and
 * unwrap a successful reply with data(); a refusal is checked by its error text. Files that create
 * writes are parsed again with libical directly, so the provider's own reader cannot hide a
 * writing mistake. The fixture sets up two calendars, home and work, before each test, and several
 * expectations rest on home sorting first and therefore being the default.
 */
#include "bridge/CalendarProvider.h"
#include "platform/ParamReader.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <libical/ical.h>

// A namespace of its own: test files are compiled together in batches.
namespace calendar_provider_test {

namespace {
// Relative to the temporary home. The closing slash lets a calendar's folder name be appended
// directly.
const QString kRoot = QStringLiteral(".local/share/halvorn/calendars/");

// Gives the basic form without dashes, so 4 March 2031 becomes 20310304. It serves as a whole DATE
// value or as the part of a date-time before the T.
QByteArray icsDate(const QDate &date)
{
    return date.toString("yyyyMMdd").toLatin1();
}

// Takes a wall-clock time in the named zone and gives its UTC text, using the offset of that very
// date: 09:00 in Europe/Berlin is 08:00Z in January and 07:00Z in July. Expectations for a series
// therefore stay right when its weeks straddle a clock change.
QString utcText(const QDate &date, const QTime &time, const char *zone)
{
    return QDateTime(date, time, QTimeZone(zone)).toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'");
}

// Builds a new provider for each call, so nothing held in the provider object carries over from
// one command to the next. Empty params are passed as nullopt, which means that a call with {}
// exercises absent parameters and not an empty object.
BridgeResponse call(const QString &cmd, const QJsonObject &params = {})
{
    // A refused parameter is answered as the router answers it.
    try {
        return CalendarProvider().handle(cmd, params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params));
    } catch (const ParamReader::Refusal &refusal) {
        return BridgeResponse::failure(QStringLiteral("calendar"), QString::fromStdString(refusal.what()));
    }
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure it
// still returns an object, empty when the response has no data, so the caller's checks fail
// normally instead of reading a missing value.
QJsonObject data(const BridgeResponse &response)
{
    EXPECT_TRUE(response.success) << (response.error ? qPrintable(*response.error) : "");
    return response.data.value_or(QJsonValue()).toObject();
}

// A parsed copy of a file through libical directly, independent of the bridge.
struct ParsedEvent
{
    // Leaves both pointers null when the file cannot be opened or parsed, and event null when
    // there is no VEVENT. Tests assert event before they use it.
    explicit ParsedEvent(const QString &path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            root = icalparser_parse_string(file.readAll().constData());
        if (root)
            event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
    }
    // The root owns the whole component tree, event included, so freeing the root is enough and
    // event must not be freed separately.
    ~ParsedEvent() { if (root) icalcomponent_free(root); }
    // Gives the value alone, without parameters such as TZID or VALUE, and an empty text when the
    // property is missing. The text libical returns lives in its own temporary buffers, so it is
    // copied into a QString at once.
    QString text(icalproperty_kind kind) const
    {
        icalproperty *p = icalcomponent_get_first_property(event, kind);
        return p ? QString::fromUtf8(icalvalue_as_ical_string(icalproperty_get_value(p))) : QString();
    }
    icalcomponent *root = nullptr;
    // Points into the tree below root and is valid only as long as root is.
    icalcomponent *event = nullptr;
};

// Each test gets a fresh home with the same two calendars, so files written by one test are not
// seen by another.
class CalendarProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.writeFile(kRoot + "work/displayname", "Work\n");
        // Mixed case and an alpha part on purpose: the calendar list must bring this to #1A2B3C.
        // The home calendar gets no colour file, so that the fallback colour is covered too.
        home.writeFile(kRoot + "work/color", "#1a2B3cff\n");
        home.writeFile(kRoot + "home/displayname", "Home");
    }
    TempHome home;
    // Taken once per test, so that the dates a test derives share one starting day.
    const QDate today = QDate::currentDate();
};
}

// Counted from today, the six weekly slots fall on days -14, -7, 0, 7, 14 and 21. Day 7 is removed
// and day 14 is moved by two hours. A range from day -1 to day 30 leaves out the first two, so
// three occurrences remain: days 0, 14 and 21.
TEST_F(CalendarProviderTest, WeeklyEventWithExceptionAndOverrideIsListedAsOccurrences)
{
    // Weekly at 09:00 Berlin time, from two weeks ago, six times; the fourth
    // is cancelled by EXDATE and the fifth moved to 11:00.
    const QDate first = today.addDays(-14);
    // EXDATE and RECURRENCE-ID both name the original 09:00 slot, in the zone of the series,
    // because that is how they find their instance. The override's new time stands only in its
    // DTSTART and DTEND.
    const QByteArray ics =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
        "BEGIN:VEVENT\r\nUID:weekly-1\r\nSUMMARY:Team sync\r\n"
        "DTSTART;TZID=Europe/Berlin:" + icsDate(first) + "T090000\r\n"
        "DTEND;TZID=Europe/Berlin:" + icsDate(first) + "T093000\r\n"
        "RRULE:FREQ=WEEKLY;COUNT=6\r\n"
        "EXDATE;TZID=Europe/Berlin:" + icsDate(first.addDays(21)) + "T090000\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:weekly-1\r\nSUMMARY:Team sync (moved)\r\n"
        "RECURRENCE-ID;TZID=Europe/Berlin:" + icsDate(first.addDays(28)) + "T090000\r\n"
        "DTSTART;TZID=Europe/Berlin:" + icsDate(first.addDays(28)) + "T110000\r\n"
        "DTEND;TZID=Europe/Berlin:" + icsDate(first.addDays(28)) + "T120000\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    // The file name differs from the UID on purpose: the ids in the reply must come from the UID.
    home.writeFile(kRoot + "work/some-file-name.ics", ics);

    const QJsonObject reply = data(call("events", {{"days_back", 1}, {"days_ahead", 30}}));
    const QJsonArray events = reply.value("events").toArray();
    // Stops the test here when the count is off, with the whole reply printed, because the loop
    // below indexes exactly three events.
    ASSERT_EQ(reply.value("count").toInt(), 3) << QJsonDocument(reply).toJson().constData();
    const struct { QDate date; QTime start; QTime end; QString title; } expected[] = {
        {first.addDays(14), QTime(9, 0), QTime(9, 30), "Team sync"},
        {first.addDays(28), QTime(11, 0), QTime(12, 0), "Team sync (moved)"},
        {first.addDays(35), QTime(9, 0), QTime(9, 30), "Team sync"},
    };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject event = events.at(i).toObject();
        EXPECT_EQ(event.value("id").toString(), "weekly-1");
        EXPECT_EQ(event.value("title").toString(), expected[i].title);
        EXPECT_EQ(event.value("start").toString(), utcText(expected[i].date, expected[i].start, "Europe/Berlin"));
        EXPECT_EQ(event.value("end").toString(), utcText(expected[i].date, expected[i].end, "Europe/Berlin"));
        // Holds for the moved instance as well, although its own VEVENT carries no RRULE.
        EXPECT_TRUE(event.value("has_recurrence").toBool());
        EXPECT_FALSE(event.value("is_all_day").toBool());
        EXPECT_EQ(event.value("calendar").toString(), "Work");
        EXPECT_EQ(event.value("calendar_id").toString(), "work");
        // The eight keys are the ones checked above. An event without location, notes, status or
        // attendees must leave those keys out and not send them empty.
        EXPECT_EQ(event.keys().size(), 8);
    }
    const QJsonObject range = reply.value("range").toObject();
    EXPECT_EQ(range.value("start").toString(),
              QDateTime(today.addDays(-1), QTime(0, 0)).toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    // The end is the midnight after the last day asked for: 30 days ahead gives the start of day
    // 31, so day 30 is covered in full.
    EXPECT_EQ(range.value("end").toString(),
              QDateTime(today.addDays(31), QTime(0, 0)).toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Follows one event through the reply, the file on disk and a later get, and expects the same
// values at each stage.
TEST_F(CalendarProviderTest, CreateWritesAnIcsThatLibicalReadsBack)
{
    // The inputs vary on purpose. The end is given with an offset, and 10:00+01:00 must become
    // 09:00Z; HOME must match the title Home whatever its case; and the slash in the title must
    // not affect the path, since the file is named after the id.
    const QJsonObject created = data(call("create", {
        {"title", "Dentist / check"}, {"start", "2031-03-04T08:15:00Z"}, {"end", "2031-03-04T10:00:00+01:00"},
        {"calendar", "HOME"}, {"notes", "Bring card"}, {"location", "Main St. 1"},
        {"url", "https://example.org/x"}, {"invitees", QJsonArray{"A", "B"}},
    }));
    const QString id = created.value("id").toString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(created.value("calendar_id").toString(), "home");
    EXPECT_EQ(created.value("start").toString(), "2031-03-04T08:15:00Z");
    EXPECT_EQ(created.value("end").toString(), "2031-03-04T09:00:00Z");
    // Invitees are not stored as attendees here but joined with commas and added to the notes
    // after a blank line, so the DESCRIPTION in the file must hold the same text.
    EXPECT_EQ(created.value("notes").toString(), "Bring card\n\nInvitees: A, B");

    const QString path = home.filePath(kRoot + "home/" + id + ".ics");
    ASSERT_TRUE(QFile::exists(path));
    const ParsedEvent parsed(path);
    ASSERT_NE(parsed.event, nullptr);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_uid(parsed.event)), id);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(parsed.event)), "Dentist / check");
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(parsed.event)), "Bring card\n\nInvitees: A, B");
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_location(parsed.event)), "Main St. 1");
    EXPECT_EQ(parsed.text(ICAL_URL_PROPERTY), "https://example.org/x");
    // Both times are stored in UTC form, so the file needs no zone definition.
    EXPECT_EQ(parsed.text(ICAL_DTSTART_PROPERTY), "20310304T081500Z");
    EXPECT_EQ(parsed.text(ICAL_DTEND_PROPERTY), "20310304T090000Z");

    // get answers the same record.
    EXPECT_EQ(data(call("get", {{"id", id}})), created);
}

// The end passed in is the last day of the event, while DTEND in iCalendar is exclusive. An event
// from 1 to 3 July is therefore stored and answered with an end of 4 July.
TEST_F(CalendarProviderTest, AllDayEventIsWrittenAsLocalDates)
{
    const QJsonObject created = data(call("create", {{"title", "Holiday"}, {"start", "2031-07-01"},
                                                    {"end", "2031-07-03"}, {"all_day", true}}));
    EXPECT_TRUE(created.value("is_all_day").toBool());
    EXPECT_EQ(created.value("start").toString(), QDateTime(QDate(2031, 7, 1), QTime(0, 0)).toUTC().toString(Qt::ISODate));
    EXPECT_EQ(created.value("end").toString(), QDateTime(QDate(2031, 7, 4), QTime(0, 0)).toUTC().toString(Qt::ISODate));
    // Without "calendar" it lands in the default calendar: the first one, "home".
    const ParsedEvent parsed(home.filePath(kRoot + "home/" + created.value("id").toString() + ".ics"));
    ASSERT_NE(parsed.event, nullptr);
    // Eight digits without a T show that a plain date was written, not midnight converted to UTC,
    // which could fall on another day.
    EXPECT_EQ(parsed.text(ICAL_DTSTART_PROPERTY), "20310701");
    EXPECT_EQ(parsed.text(ICAL_DTEND_PROPERTY), "20310704");
}

TEST_F(CalendarProviderTest, CreateValidatesTitleAndStart)
{
    // The title is checked before the start, so the empty request reports the title alone. A title
    // of the wrong kind gets a different message from a missing one. A time joined by T needs a
    // zone: the fifth case is refused for lacking it.
    const struct { QJsonObject params; QString error; } cases[] = {
        {{}, "title parameter required"},
        {{{"title", ""}}, "title parameter required"},
        {{{"title", 5}}, "Invalid parameter: title must be a text"},
        {{{"title", "x"}}, "start parameter required (ISO8601)"},
        {{{"title", "x"}, {"start", "2031-03-04T08:15:00"}}, "start parameter required (ISO8601)"},
        {{{"title", "x"}, {"start", "2031/03/04"}}, "start parameter required (ISO8601)"},
    };
    for (const auto &c : cases) {
        const BridgeResponse response = call("create", c.params);
        EXPECT_FALSE(response.success);
        EXPECT_EQ(response.error.value_or(""), c.error);
    }
    // A refused create must leave nothing behind. Both folders are looked at, not just the default
    // one.
    EXPECT_TRUE(QDir(home.filePath(kRoot + "home")).entryList({"*.ics"}).isEmpty());
    EXPECT_TRUE(QDir(home.filePath(kRoot + "work")).entryList({"*.ics"}).isEmpty());
}

TEST_F(CalendarProviderTest, CalendarIdChoosesBetweenCalendarsWithOneTitle)
{
    home.writeFile(kRoot + "zz-second/displayname", "Work");
    // The title alone would fit two calendars here, so calendar_id has to decide.
    const QJsonObject byId = data(call("create", {{"title", "a"}, {"start", "2031-01-01 10:00"},
                                                 {"calendar", "Work"}, {"calendar_id", "zz-second"}}));
    EXPECT_EQ(byId.value("calendar_id").toString(), "zz-second");
    // With the title alone, the match ignores case and the first of the two calendars, work, is
    // taken.
    const QJsonObject byTitle = data(call("create", {{"title", "b"}, {"start", "2031-01-01 10:00"}, {"calendar", "work"}}));
    EXPECT_EQ(byTitle.value("calendar_id").toString(), "work");
    // A start without zone and the default one-hour length.
    EXPECT_EQ(byTitle.value("end").toString(),
              QDateTime(QDate(2031, 1, 1), QTime(11, 0)).toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

TEST_F(CalendarProviderTest, DeleteFindsTheFileByUidAndASecondDeleteFails)
{
    // The file is not named after its UID, so delete has to look inside files to find it. The bare
    // LF line ends also check that CRLF is not required.
    home.writeFile(kRoot + "work/other-name.ics",
                   "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:abc@example\nDTSTART:20310101T100000Z\n"
                   "SUMMARY:x\nEND:VEVENT\nEND:VCALENDAR\n");
    const QJsonObject deleted = data(call("delete", {{"id", "abc@example"}}));
    EXPECT_EQ(deleted, (QJsonObject{{"deleted", true}, {"id", "abc@example"}}));
    EXPECT_FALSE(QFile::exists(home.filePath(kRoot + "work/other-name.ics")));
    const BridgeResponse again = call("delete", {{"id", "abc@example"}});
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.error.value_or(""), "Event not found: abc@example");
    // An id that is a number is refused for its kind and is not looked up as the text 7.
    EXPECT_EQ(call("get", {{"id", 7}}).error.value_or(""), "Invalid parameter: id must be a text");
}

TEST_F(CalendarProviderTest, CalendarsListColourDefaultAndTitle)
{
    const QJsonArray calendars = data(call("calendars")).value("calendars").toArray();
    ASSERT_EQ(calendars.size(), 2);
    // Compares the whole object, so a field added to or dropped from the reply fails here. The
    // colour is the fallback for a calendar without a colour file.
    EXPECT_EQ(calendars.at(0).toObject(), (QJsonObject{{"id", "home"}, {"title", "Home"}, {"color", "#888888"},
                                                       {"is_default", true}, {"is_subscribed", false},
                                                       {"is_immutable", false}}));
    EXPECT_EQ(calendars.at(1).toObject().value("color").toString(), "#1A2B3C");
    // Written between two requests: the next one must already see the setting, and the default
    // moves away from the first calendar.
    home.writeFile(".config/halvorn/bridge.json", R"({"default_calendar":"work"})");
    EXPECT_TRUE(data(call("calendars")).value("calendars").toArray().at(1).toObject().value("is_default").toBool());
}

TEST_F(CalendarProviderTest, EventsFilterAndRecordFields)
{
    const QByteArray day = icsDate(today);
    // An all-day event without DTEND. Its DESCRIPTION is present but empty, which must give an
    // empty notes field and not a missing one. One attendee has a name and a known status; the
    // other has neither.
    home.writeFile(kRoot + "work/a.ics",
                   "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:w1\nDTSTART;VALUE=DATE:" + day + "\n"
                   "SUMMARY:Work day\nSTATUS:TENTATIVE\nLOCATION:Office\\, 2nd floor\nDESCRIPTION:\n"
                   "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.org\n"
                   "ATTENDEE;PARTSTAT=DELEGATED:mailto:me@example.org\n"
                   "END:VEVENT\nEND:VCALENDAR\n");
    home.writeFile(kRoot + "home/b.ics",
                   "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:h1\nDTSTART:" + day + "T120000\n"
                   "DURATION:PT1H\nSUMMARY:Lunch\nEND:VEVENT\nEND:VCALENDAR\n");
    // The address differs in case from the one in the file, yet must match it. That match is what
    // sets is_organizer below, as the file has no ORGANIZER line.
    home.writeFile(".config/halvorn/bridge.json", R"({"user_emails":["Me@Example.org"]})");

    EXPECT_EQ(data(call("today")).value("count").toInt(), 2);
    // For a query the calendar title takes precedence over calendar_id, the reverse of what create
    // does: WORK with the id home lists the work event.
    const QJsonArray work = data(call("events", {{"calendar", "WORK"}, {"calendar_id", "home"}})).value("events").toArray();
    ASSERT_EQ(work.size(), 1);
    const QJsonObject event = work.at(0).toObject();
    EXPECT_TRUE(event.value("is_all_day").toBool());
    EXPECT_EQ(event.value("start").toString(), QDateTime(today, QTime(0, 0)).toUTC().toString(Qt::ISODate));
    EXPECT_EQ(event.value("status").toString(), "tentative");
    EXPECT_EQ(event.value("location").toString(), "Office, 2nd floor");
    EXPECT_EQ(event.value("notes").toString(), "");
    EXPECT_EQ(event.value("attendees").toArray(),
              (QJsonArray{QJsonObject{{"name", "Ann"}, {"is_organizer", false}, {"status", "accepted"}},
                          QJsonObject{{"name", "mailto:me@example.org"}, {"is_organizer", true}, {"status", "unknown"}}}));
    // An unknown calendar name widens the query to every calendar.
    EXPECT_EQ(data(call("events", {{"calendar", "nope"}})).value("count").toInt(), 2);
    // A floating time is local time.
    const QJsonObject lunch = data(call("events", {{"calendar", "home"}})).value("events").toArray().at(0).toObject();
    // 12:00 plus the one-hour DURATION gives 13:00 local time.
    EXPECT_EQ(lunch.value("end").toString(), QDateTime(today, QTime(13, 0)).toUTC().toString(Qt::ISODate));
}

// Covers two ways to be skipped, a file that is no calendar and an event without a start, beside
// two files that must still be read.
TEST_F(CalendarProviderTest, MalformedFilesAreSkippedWithOneLogLineEach)
{
    const QByteArray good = "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:ok\nDTSTART:" + icsDate(today)
        + "T100000Z\nSUMMARY:fine\nEND:VEVENT\nEND:VCALENDAR\n";
    home.writeFile(kRoot + "work/good.ics", good);
    // The same event behind a UTF-8 byte order mark. It gets another UID so that the two count as
    // separate events.
    QByteArray withMark = "\xEF\xBB\xBF" + good;
    withMark.replace("UID:ok", "UID:marked");
    home.writeFile(kRoot + "work/marked.ics", withMark);
    home.writeFile(kRoot + "work/garbage.ics", "this is not a calendar\n");
    home.writeFile(kRoot + "work/nostart.ics",
                   "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:bad\nSUMMARY:no start\nEND:VEVENT\nEND:VCALENDAR\n");
    ::testing::internal::CaptureStdout();
    // One day on either side is enough for 10:00Z today to fall inside the range in whatever zone
    // the test runs.
    const QJsonObject reply = data(call("events", {{"days_back", 1}, {"days_ahead", 1}}));
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(reply.value("count").toInt(), 2);
    // Both events start at the same instant. The expected order is that of the file names, good
    // before marked, and not that of the UIDs.
    EXPECT_EQ(reply.value("events").toArray().at(0).toObject().value("id").toString(), "ok");
    EXPECT_EQ(reply.value("events").toArray().at(1).toObject().value("id").toString(), "marked");
    const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(log);
    EXPECT_TRUE(log.contains("garbage.ics"));
    EXPECT_TRUE(log.contains("nostart.ics"));
    EXPECT_TRUE(lines.at(0).startsWith('['));
}

TEST_F(CalendarProviderTest, MissingOrUnusableRootIsAccessDenied)
{
    TempHome empty;
    // Even a command that does not exist gets this answer, so the root is checked before the
    // command name.
    for (const char *cmd : {"calendars", "today", "bogus"})
        EXPECT_EQ(call(cmd).error.value_or(""), "Calendar access denied");
    empty.writeFile(".local/share/halvorn/calendars", "a file, not a folder");
    EXPECT_EQ(call("calendars").error.value_or(""), "Calendar access denied");
}

TEST_F(CalendarProviderTest, UnknownCommandAndIntegerParameters)
{
    // Command names are matched with case, unlike calendar titles.
    EXPECT_EQ(call("Today").error.value_or(""), "Unknown command: Today");
    // Gives the length of the answered range in days. The range holds today and the days ahead, so
    // it is one longer than the parameter: the default gives 8, and days set to 0 gives 1.
    const auto span = [this](const QJsonObject &params) {
        const QJsonObject range = data(call("upcoming", params)).value("range").toObject();
        return QDateTime::fromString(range.value("start").toString(), Qt::ISODate)
            .daysTo(QDateTime::fromString(range.value("end").toString(), Qt::ISODate));
    };
    EXPECT_EQ(span({}), 8);
    // A JSON null counts as a parameter that was not given.
    EXPECT_EQ(span({{"days", QJsonValue()}}), 8);
    // A number of another kind is refused with the parameter's name.
    EXPECT_EQ(call("upcoming", {{"days", "3"}}).error.value_or(""), "Invalid parameter: days must be a whole number");
    EXPECT_EQ(call("upcoming", {{"days", 7.5}}).error.value_or(""), "Invalid parameter: days must be a whole number");
    EXPECT_EQ(span({{"days", 0}}), 1);
    // The largest 64-bit number cannot be added to a date, so the request must fail and not wrap
    // round to some other range.
    EXPECT_FALSE(call("events", {{"days_ahead", qint64(9223372036854775807LL)}}).success);
}

} // namespace calendar_provider_test

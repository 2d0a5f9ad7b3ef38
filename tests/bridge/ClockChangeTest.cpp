#include "support/TempHome.h"
#include "support/ZonedProcess.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTimeZone>
#include <gtest/gtest.h>

// Times at the clock change, read by the real bridge run in two machine
// zones (one that changes its clock on the American dates, one on the
// European ones): local times the clock skips, times it shows twice,
// lengths in calendar days over a change, series whose instances land in
// the gap or step through the night, and EXDATE days. Every zoned time
// names the same instant wherever the machine is, and the machine's zone
// never changes which occurrences there are.
namespace clock_change_test {

namespace {
const QString kProgram = QStringLiteral(TARSEL_RESOURCES_DIR "/halvorn-bridge");
const QString kCalendars = QStringLiteral(".local/share/halvorn/calendars/");
const QString kReminders = QStringLiteral(".local/share/halvorn/reminders/");
const QStringList kZones{"America/New_York", "Europe/Copenhagen"};

// A zone of the file's own with New York's rules, under a name the system
// database does not hold.
const QByteArray kEastern =
    "BEGIN:VTIMEZONE\r\nTZID:Eastern\r\n"
    "BEGIN:STANDARD\r\nDTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
    "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
    "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

QByteArray calendar(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

QJsonObject query(const QString &zone, const QByteArray &request)
{
    const QByteArray out = ZonedProcess::runIn(zone, kProgram, {"query", QString::fromUtf8(request)});
    const QJsonObject reply = QJsonDocument::fromJson(out).object();
    EXPECT_TRUE(reply.value("success").toBool()) << zone.toStdString() << ' ' << out.constData();
    return reply.value("data").toObject();
}

// The events reply from the end of 2026 to the end of 2027 (counted from
// today either way: a count may be negative, so the window is the same
// whatever day the test runs). Today is the bridge's, in the zone it runs
// in, which near midnight is another date than the test's own.
QJsonObject events(const QString &zone)
{
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(zone.toUtf8())).date();
    const QByteArray request = R"({"module":"calendar","cmd":"events","params":{"days_back":)"
        + QByteArray::number(QDate(2026, 12, 1).daysTo(today)) + R"(,"days_ahead":)"
        + QByteArray::number(today.daysTo(QDate(2027, 12, 31))) + "}}";
    return query(zone, request);
}

// "start end" of each occurrence, by event id.
QMap<QString, QStringList> occurrences(const QString &zone)
{
    const QJsonObject data = events(zone);
    EXPECT_FALSE(data.contains("skipped_events")) << zone.toStdString();
    QMap<QString, QStringList> byId;
    for (const QJsonValue &value : data.value("events").toArray()) {
        const QJsonObject event = value.toObject();
        byId[event.value("id").toString()].append(event.value("start").toString() + ' '
                                                  + event.value("end").toString());
    }
    return byId;
}

struct Case
{
    const char *uid;
    const char *what;
    QByteArray body; // the VEVENT's lines after its UID
    QStringList expected;
};

// An event without an end: its occurrences start and end at these instants.
QStringList points(const QStringList &instants)
{
    QStringList out;
    for (const QString &instant : instants)
        out.append(instant + ' ' + instant);
    return out;
}
}

TEST(ClockChangeTest, ZonedTimesAtTheClockChangeReadAlikeInEveryMachineZone)
{
    QStringList exdateSeries;
    for (int day = 6; day <= 15; ++day)
        if (day != 9) // the instance of 8 January, 22:00 in New York
            exdateSeries.append(QStringLiteral("2027-01-%1T03:00:00Z").arg(day, 2, 10, QLatin1Char('0')));
    QStringList countedSeries;
    for (int day = 1; day <= 5; ++day)
        for (int hour = 6; hour <= 8; ++hour)
            countedSeries.append(QStringLiteral("2026-12-%1T%2:00:00Z").arg(day, 2, 10, QLatin1Char('0')).arg(hour, 2, 10, QLatin1Char('0')));
    countedSeries.append("2026-12-06T06:00:00Z");
    const Case cases[] = {
        {"gap", "a time the clock skips is read with the offset before the gap",
         "DTSTART;TZID=America/New_York:20270314T023000\r\n", points({"2027-03-14T07:30:00Z"})},
        {"gap-berlin", "the same in a European zone",
         "DTSTART;TZID=Europe/Berlin:20270328T023000\r\n", points({"2027-03-28T01:30:00Z"})},
        {"gap-own-zone", "the same in a zone the file defines",
         "DTSTART;TZID=Eastern:20270314T023000\r\n", points({"2027-03-14T07:30:00Z"})},
        {"gap-series", "an instance in the gap moves forward by the skipped hour",
         "DTSTART;TZID=America/New_York:20270313T023000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n",
         points({"2027-03-13T07:30:00Z", "2027-03-14T07:30:00Z", "2027-03-15T06:30:00Z"})},
        {"overlap", "a time the clock shows twice is its first occurrence",
         "DTSTART;TZID=America/New_York:20271107T013000\r\n", points({"2027-11-07T05:30:00Z"})},
        {"overlap-own-zone", "the same in a zone the file defines",
         "DTSTART;TZID=Eastern:20271107T013000\r\n", points({"2027-11-07T05:30:00Z"})},
        {"hourly-back", "an hourly series holds the hour the clock repeats",
         "DTSTART;TZID=America/New_York:20271106T230000\r\nRRULE:FREQ=HOURLY;COUNT=5\r\n",
         points({"2027-11-07T03:00:00Z", "2027-11-07T04:00:00Z", "2027-11-07T05:00:00Z", "2027-11-07T06:00:00Z",
                 "2027-11-07T07:00:00Z"})},
        {"hourly-forward", "an hourly series over the gap is every hour",
         "DTSTART;TZID=Eastern:20270314T000000\r\nRRULE:FREQ=HOURLY;COUNT=4\r\n",
         points({"2027-03-14T05:00:00Z", "2027-03-14T06:00:00Z", "2027-03-14T07:00:00Z", "2027-03-14T08:00:00Z"})},
        {"day", "DURATION:P1D is one calendar day, 23 hours over the change",
         "DTSTART;TZID=America/New_York:20270313T120000\r\nDURATION:P1D\r\n",
         {"2027-03-13T17:00:00Z 2027-03-14T16:00:00Z"}},
        {"hours", "DURATION:PT24H is 24 exact hours",
         "DTSTART;TZID=America/New_York:20270313T120000\r\nDURATION:PT24H\r\n",
         {"2027-03-13T17:00:00Z 2027-03-14T17:00:00Z"}},
        {"day-series", "each instance of a series lasts its own calendar day",
         "DTSTART;TZID=Europe/Berlin:20271030T120000\r\nDURATION:P1DT1H\r\nRRULE:FREQ=DAILY;COUNT=2\r\n",
         {"2027-10-30T10:00:00Z 2027-10-31T12:00:00Z", "2027-10-31T11:00:00Z 2027-11-01T12:00:00Z"}},
        {"period-day", "an RDATE period of a day is one calendar day",
         "DTSTART;TZID=America/New_York:20270310T120000\r\nDURATION:PT1H\r\n"
         "RDATE;TZID=America/New_York;VALUE=PERIOD:20270313T120000/P1D\r\n",
         {"2027-03-10T17:00:00Z 2027-03-10T18:00:00Z", "2027-03-13T17:00:00Z 2027-03-14T16:00:00Z"}},
        {"count-daily", "an instance moved onto another by the gap is one instance, counted once",
         "DTSTART;TZID=America/New_York:20270314T010000\r\nRRULE:FREQ=DAILY;BYHOUR=1,2,3;COUNT=4\r\n",
         points({"2027-03-14T06:00:00Z", "2027-03-14T07:00:00Z", "2027-03-15T05:00:00Z", "2027-03-15T06:00:00Z"})},
        {"count-hourly", "the same for an hourly series with hours listed",
         "DTSTART;TZID=America/New_York:20270314T010000\r\nRRULE:FREQ=HOURLY;BYHOUR=1,2,3;COUNT=3\r\n",
         points({"2027-03-14T06:00:00Z", "2027-03-14T07:00:00Z", "2027-03-15T05:00:00Z"})},
        {"count-own-zone", "the same in a zone the file defines",
         "DTSTART;TZID=Eastern:20270314T010000\r\nRRULE:FREQ=DAILY;BYHOUR=1,2,3;COUNT=4\r\n",
         points({"2027-03-14T06:00:00Z", "2027-03-14T07:00:00Z", "2027-03-15T05:00:00Z", "2027-03-15T06:00:00Z"})},
        // 840 instances from 1 March 2026, three a day but two distinct on
        // the day of the gap: the last is 01:00 on 6 December, counted
        // before the range asked for starts.
        {"count-before-range", "instances merged before the range are counted once",
         "DTSTART;TZID=America/New_York:20260301T010000\r\nRRULE:FREQ=DAILY;BYHOUR=1,2,3;COUNT=840\r\n",
         points(countedSeries)},
        {"count-hourly-before-range", "the same for an hourly series",
         "DTSTART;TZID=America/New_York:20260301T010000\r\nRRULE:FREQ=HOURLY;BYHOUR=1,2,3;COUNT=840\r\n",
         points(countedSeries)},
        {"exdate-day", "an EXDATE day drops the instance on that day of the series' zone",
         "DTSTART;TZID=America/New_York:20270105T220000\r\nRRULE:FREQ=DAILY;COUNT=10\r\n"
         "EXDATE;VALUE=DATE:20270108\r\n",
         points(exdateSeries)},
    };
    QByteArray body = kEastern;
    for (const Case &c : cases)
        body += "BEGIN:VEVENT\r\nUID:" + QByteArray(c.uid) + "\r\nSUMMARY:" + c.what + "\r\n" + c.body + "END:VEVENT\r\n";
    // A reminder due in the gap.
    const QByteArray reminder = calendar("BEGIN:VTODO\r\nUID:due-in-gap\r\nSUMMARY:Pay\r\n"
                                         "DUE;TZID=America/New_York:20270314T023000\r\nEND:VTODO\r\n");
    for (const QString &zone : kZones) {
        TempHome home;
        home.writeFile(kCalendars + "clock/events.ics", calendar(body));
        home.writeFile(kReminders + "inbox/pay.ics", reminder);
        const QMap<QString, QStringList> found = occurrences(zone);
        for (const Case &c : cases)
            EXPECT_EQ(found.value(c.uid), c.expected) << zone.toStdString() << ": " << c.what;
        const QJsonObject reminders =
            query(zone, R"({"module":"reminders","cmd":"list","params":{"include_completed":true}})");
        ASSERT_EQ(reminders.value("reminders").toArray().size(), 1) << zone.toStdString();
        EXPECT_EQ(reminders.value("reminders").toArray().at(0).toObject().value("due_date").toString(),
                  "2027-03-14T07:30:00Z")
            << zone.toStdString();
    }
}

// A file's own zone with New York's daylight rule and a STANDARD rule with
// many onsets, from 1601 as Outlook writes them (`rule` is its RRULE).
QByteArray denseZone(const QByteArray &tzid, const QByteArray &rule, const QByteArray &since = "1601")
{
    return "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\n"
        "BEGIN:STANDARD\r\nDTSTART:" + since + "0101T010000\r\nRRULE:" + rule + "\r\n"
        "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:16010311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
        "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
}

// Zone names of the system database that Qt does not list, and a file's own
// zones whose rules have too many onsets to list, read in two machine zones
// and by an RFC 5545 reader (python3-icalendar with recurring-ical-events).
TEST(ZoneReadingTest, ZoneNamesAndDenseZoneRulesNameTheirInstantInEveryMachineZone)
{
    const struct
    {
        const char *uid;
        QByteArray start; // DTSTART's parameters and value
        const char *instant;
        bool oracleAgrees; // the reference reader reads it so too
    } cases[] = {
        {"etc-gmt+5", ";TZID=Etc/GMT+5:20270601T100000", "2027-06-01T15:00:00Z", true},
        {"etc-gmt-14", ";TZID=Etc/GMT-14:20270601T100000", "2027-05-31T20:00:00Z", true},
        {"etc-utc", ";TZID=Etc/UTC:20270601T100000", "2027-06-01T10:00:00Z", true},
        {"est5edt", ";TZID=EST5EDT:20270601T100000", "2027-06-01T14:00:00Z", true},
        {"monthly-winter", ";TZID=Monthly:20270115T100000", "2027-01-15T15:00:00Z", true},
        {"weekly-winter", ";TZID=Weekly:20270115T100000", "2027-01-15T15:00:00Z", true},
        {"daily-winter", ";TZID=Daily:20270115T100000", "2027-01-15T15:00:00Z", true},
        // After the daylight onset of 14 March and before the next monthly
        // STANDARD onset of 1 April.
        {"monthly-spring", ";TZID=Monthly:20270320T120000", "2027-03-20T16:00:00Z", true},
        // Daylight from 14 March 02:00 to the weekly onset of Monday 01:00:
        // the reference reader assumes one change within a day either side
        // (as pytz does) and reads the winter offset here.
        {"weekly-daylight-sunday", ";TZID=Weekly:20270314T120000", "2027-03-14T16:00:00Z", false},
        // A STANDARD rule ended by COUNT (in 1984) or UNTIL (in 1999): the
        // daylight rule alone is in force since.
        {"count-ended", ";TZID=Weekly until 1984:20270115T100000", "2027-01-15T14:00:00Z", true},
    };
    QByteArray body = denseZone("Monthly", "FREQ=MONTHLY") + denseZone("Weekly", "FREQ=WEEKLY")
        + denseZone("Daily", "FREQ=DAILY", "1971") + denseZone("Weekly until 1984", "FREQ=WEEKLY;COUNT=20000");
    for (const auto &c : cases)
        body += "BEGIN:VEVENT\r\nUID:" + QByteArray(c.uid) + "\r\nSUMMARY:Call\r\nDTSTART" + c.start + "\r\nEND:VEVENT\r\n";
    // Beside them, in a file the reference reader cannot read (it refuses
    // the UTC UNTIL that RFC 5545 asks of a VTIMEZONE's rule): a rule ended
    // by UNTIL in 1999, and one whose onsets (every minute of January) cost
    // more than a bound to find for a time in July. That event is left out
    // with the reason; the one in January still shows.
    const QByteArray beyond = calendar(
        denseZone("Daily until 1999", "FREQ=DAILY;UNTIL=19991231T000000Z")
        + denseZone("Januaries", "FREQ=SECONDLY;BYMONTH=1;BYSECOND=0")
        + "BEGIN:VEVENT\r\nUID:until-ended\r\nSUMMARY:Call\r\nDTSTART;TZID=Daily until 1999:20270115T100000\r\n"
          "END:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:costly-july\r\nSUMMARY:July\r\nDTSTART;TZID=Januaries:20270715T100000\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:costly-january\r\nSUMMARY:January\r\nDTSTART;TZID=Januaries:20270115T100000\r\n"
          "END:VEVENT\r\n");
    const QByteArray reminder = calendar("BEGIN:VTODO\r\nUID:due-etc\r\nSUMMARY:Pay\r\n"
                                         "DUE;TZID=Etc/GMT+5:20270301T120000\r\nEND:VTODO\r\n");
    for (const QString &zone : kZones) {
        TempHome home;
        home.writeFile(kCalendars + "zones/events.ics", calendar(body));
        home.writeFile(kCalendars + "beyond/events.ics", beyond);
        home.writeFile(kReminders + "inbox/pay.ics", reminder);
        const QJsonObject data = events(zone);
        QMap<QString, QString> ours;
        for (const QJsonValue &value : data.value("events").toArray())
            ours.insert(value.toObject().value("id").toString(), value.toObject().value("start").toString());
        const QJsonArray skipped = data.value("skipped_events").toArray();
        EXPECT_EQ(skipped.size(), 1) << zone.toStdString();
        EXPECT_EQ(skipped.at(0).toObject().value("id").toString(), "costly-july");
        EXPECT_TRUE(skipped.at(0).toObject().value("reason").toString().contains("Januaries"))
            << skipped.at(0).toObject().value("reason").toString().toStdString();
        EXPECT_EQ(ours.value("costly-january"), "2027-01-15T15:00:00Z") << zone.toStdString();
        EXPECT_EQ(ours.value("until-ended"), "2027-01-15T14:00:00Z") << zone.toStdString();

        const QJsonObject range = data.value("range").toObject();
        const QStringList theirs =
            QString::fromUtf8(ZonedProcess::runIn(zone, "/usr/bin/python3",
                                                  {QStringLiteral(TARSEL_BRIDGE_ORACLE_DIR "/occurrences.py"),
                                                   home.filePath(kCalendars + "zones"), range.value("start").toString(),
                                                   range.value("end").toString()}))
                .split('\n', Qt::SkipEmptyParts);
        for (const auto &c : cases) {
            EXPECT_EQ(ours.value(c.uid), c.instant) << zone.toStdString() << ": " << c.uid;
            const QString line = QStringLiteral("%1 %2 %2").arg(c.uid, c.instant);
            EXPECT_EQ(theirs.contains(line), c.oracleAgrees) << zone.toStdString() << ": " << c.uid;
        }
        const QJsonObject reminders = query(zone, R"({"module":"reminders","cmd":"list","params":{}})");
        EXPECT_EQ(reminders.value("reminders").toArray().at(0).toObject().value("due_date").toString(),
                  "2027-03-01T17:00:00Z")
            << zone.toStdString();
        const QByteArray theirDue = ZonedProcess::runIn(
            zone, "/usr/bin/python3", {QStringLiteral(TARSEL_BRIDGE_ORACLE_DIR "/reminders.py"), home.filePath(kReminders)});
        EXPECT_TRUE(theirDue.contains("\"2027-03-01T17:00:00Z\"")) << theirDue.constData();
    }
}

// A recurring reminder completed one occurrence at a time over the spring
// gap: the 02:00 the gap moves onto 03:00 is one occurrence with the real
// 03:00, counted once by COUNT and completed once, so COUNT=4 gives four
// distinct occurrences, then the series ends.
TEST(ClockChangeTest, ARecurringReminderCountsAnOccurrenceTheGapMergesOnce)
{
    const QStringList expected{"2024-03-10T06:00:00Z", "2024-03-10T07:00:00Z", "2024-03-11T05:00:00Z",
                               "2024-03-11T06:00:00Z"};
    for (const QString &zone : kZones) {
        SCOPED_TRACE(qPrintable(zone));
        TempHome home;
        home.writeFile(kReminders + "inbox/series.ics",
                       calendar("BEGIN:VTODO\r\nUID:series\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Water\r\n"
                                "DTSTART;TZID=America/New_York:20240310T010000\r\n"
                                "DUE;TZID=America/New_York:20240310T010000\r\n"
                                "RRULE:FREQ=DAILY;BYHOUR=1,2,3;COUNT=4\r\nEND:VTODO\r\n"));
        QStringList completed;
        QString id = QStringLiteral("series");
        for (int done = 0; done < 5 && !id.isEmpty(); ++done) {
            const QJsonArray open = query(zone, R"({"module":"reminders","cmd":"list"})").value("reminders").toArray();
            if (open.isEmpty())
                break;
            ASSERT_EQ(open.size(), 1);
            completed << open.at(0).toObject().value("due_date").toString();
            id = open.at(0).toObject().value("id").toString();
            query(zone, R"({"module":"reminders","cmd":"complete","params":{"id":")" + id.toUtf8() + "\"}}");
        }
        EXPECT_EQ(completed, expected);
    }
}

// A local time given to a new reminder or event, where the machine's clock
// skips it, is kept as a calendar file's time is read (with the offset before
// the gap); elsewhere it is an ordinary time.
TEST(ClockChangeTest, ANewReminderOrEventAtATimeTheClockSkipsKeepsIt)
{
    const struct
    {
        const char *zone;
        const char *due;    // reminders/create's due_date
        const char *start;  // calendar/create's start
        const char *instant; // what both are read as
    } cases[] = {
        {"Europe/Copenhagen", "2027-03-28T02:30:00", "2027-03-28 02:30", "2027-03-28T01:30:00Z"},
        {"America/New_York", "2027-03-28T02:30:00", "2027-03-28 02:30", "2027-03-28T06:30:00Z"},
        {"America/New_York", "2027-03-14T02:30:00", "2027-03-14 02:30", "2027-03-14T07:30:00Z"},
        {"Europe/Copenhagen", "2027-03-14T02:30:00", "2027-03-14 02:30", "2027-03-14T01:30:00Z"},
    };
    for (const auto &c : cases) {
        TempHome home;
        home.writeFile(kReminders + "inbox/displayname", "Inbox");
        home.writeFile(kCalendars + "home/displayname", "Home");
        const QJsonObject created = query(c.zone, R"({"module":"reminders","cmd":"create","params":{"title":"Pay","due_date":")"
                                                      + QByteArray(c.due) + "\"}}");
        EXPECT_TRUE(created.value("has_due_date").toBool()) << c.zone << ' ' << c.due;
        EXPECT_EQ(created.value("due_date").toString(), c.instant) << c.zone << ' ' << c.due;
        const QJsonObject listed = query(c.zone, R"({"module":"reminders","cmd":"list"})");
        EXPECT_EQ(listed.value("reminders").toArray().at(0).toObject().value("due_date").toString(), c.instant)
            << c.zone << ' ' << c.due;

        const QJsonObject event = query(c.zone, R"({"module":"calendar","cmd":"create","params":{"title":"Call","start":")"
                                                    + QByteArray(c.start) + "\"}}");
        EXPECT_EQ(event.value("start").toString(), c.instant) << c.zone << ' ' << c.start;
    }
}

} // namespace clock_change_test

/*
 * Writes calendar files into a temporary home, asks the provider for a span of days and compares
 * the reply with occurrences worked out beforehand. Helpers turn fixed dates into the day offsets
 * a request takes and flatten a reply into one text line per event. A table covers the reading
 * rules, with a calendar folder per row so that rows cannot mix. Further tests cover ids, skipped
 * files, the size cap and rules with huge numbers of instances. The last two compare process-wide
 * counters before and after a request, to show how much file work it caused.
 */
#include "bridge/CalendarProvider.h"
#include "bridge/IcsFileSnapshot.h"
#include "bridge/PimCollection.h"
#include "platform/BoundedFileAccess.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTimeZone>
#include <gtest/gtest.h>

// How calendar files written by other programs are read: recurring all-day
// events, zones a file defines itself, UNTIL, revisions, overrides, streams
// of calendars and files that are not sound. Each case is a small file and
// the occurrences a reader of RFC 5545 finds in it.
namespace calendar_reading_test {

namespace {
const QString kRoot = QStringLiteral(".local/share/halvorn/calendars/");

// The same form as in the replies, with whole seconds and a Z, so that instants can be compared as
// plain text.
QString utc(const QDateTime &instant)
{
    return instant.toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'");
}

// The start of a day in the user's zone, as the replies give all-day events.
QString day(int y, int m, int d)
{
    // A QDateTime without a zone is local time, so the expected text moves with the zone the test
    // runs in. In Berlin, day(2024, 3, 28) is 2024-03-27T23:00:00Z.
    return utc(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// Reads the numbers as wall-clock time in the named zone and gives the instant in UTC.
QString at(const char *zone, int y, int m, int d, int h, int min = 0)
{
    return utc(QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(zone)));
}

// For times already in UTC: z(2024, 3, 1, 9) is 2024-03-01T09:00:00Z.
QString z(int y, int m, int d, int h, int min = 0)
{
    return at("UTC", y, m, d, h, min);
}

// "title start end" of each occurrence between two days (inclusive).
QJsonObject eventsBetween(const QDate &from, const QDate &to, const QString &calendar = QString())
{
    // Requests count days from today, so fixed dates have to be converted. For a span in the past,
    // days_ahead becomes negative: with today at 10 January 2025, 1 to 4 May 2024 is 254 days back
    // and -251 ahead.
    const QDate today = QDate::currentDate();
    QJsonObject params{{"days_back", from.daysTo(today)}, {"days_ahead", today.daysTo(to)}};
    // Without a name the parameter is left out, and the request covers every calendar in the home.
    if (!calendar.isEmpty())
        params.insert("calendar", calendar);
    const BridgeResponse response = CalendarProvider().handle("events", params);
    EXPECT_TRUE(response.success) << qPrintable(response.error.value_or(""));
    return response.data.value_or(QJsonValue()).toObject();
}

// Keeps the order of the reply, so comparing these lines also checks how the events are sorted.
// The end is included because many cases differ only in how long an instance lasts.
QStringList occurrences(const QJsonObject &reply)
{
    QStringList lines;
    for (const QJsonValue &value : reply.value("events").toArray()) {
        const QJsonObject event = value.toObject();
        lines.append(event.value("title").toString() + ' ' + event.value("start").toString() + ' '
                     + event.value("end").toString());
    }
    return lines;
}

// The body must end with a line break, since the closing line follows directly. It may itself
// close this calendar and open another, which is how the case with a stream of calendars is built.
QByteArray calendar(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// A zone of the file's own, with a name the system database does not hold.
const QByteArray kEastern =
    "BEGIN:VTIMEZONE\r\nTZID:Eastern\r\n"
    "BEGIN:STANDARD\r\nDTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
    "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
    "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// One row of the table: a file body and the occurrences expected from it.
struct Case
{
    // Printed when the row fails, and used for nothing else.
    const char *name;
    // Components only; calendar() adds the lines around them.
    QByteArray body;
    QDate from;
    QDate to;
    // In the order of the reply, in the form occurrences() gives.
    QStringList expected;
};

class CalendarReadingTest : public ::testing::Test
{
protected:
    // Makes the calendars root exist before any request and gives tests a calendar to put their
    // files in.
    void SetUp() override { home.writeFile(kRoot + "work/displayname", "Work\n"); }
    TempHome home;
};
}

// UNTIL has to be compared as an instant, not digit by digit with local time. In Berlin 10:00 is
// 09:00Z, so UNTIL at 09:00Z on 3 March still includes that day's instance, where comparing 10:00
// with 09:00 would lose it. In New York 10:00 is 15:00Z, so UNTIL at 14:00Z on 2 March shuts that
// day out, where comparing 10:00 with 14:00 would let it in.
TEST_F(CalendarReadingTest, OccurrencesAsAnRfc5545ReaderFindsThem)
{
    // Without DTEND or DURATION a timed event ends when it starts and an all-day event lasts one
    // day. The Call row crosses a clock change: 09:00 at -05:00 in January and 10:00 at -04:00 in
    // July are both 14:00Z. In the Standup rows the override moves 2 March from 09:00 to 11:00,
    // and the two later days take over the shift, the title and the half-hour length. The Gym row
    // starts on a Friday, off its Monday rule, and that start does not use up COUNT: two Mondays
    // still follow.
    const Case cases[] = {
        {"all-day daily series", "BEGIN:VEVENT\r\nUID:a1\r\nSUMMARY:Trash\r\nDTSTART;VALUE=DATE:20240328\r\n"
                                 "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n",
         {2024, 3, 1}, {2024, 4, 30},
         {"Trash " + day(2024, 3, 28) + ' ' + day(2024, 3, 29), "Trash " + day(2024, 3, 29) + ' ' + day(2024, 3, 30),
          "Trash " + day(2024, 3, 30) + ' ' + day(2024, 3, 31)}},
        {"all-day yearly birthday", "BEGIN:VEVENT\r\nUID:a2\r\nSUMMARY:Birthday\r\nDTSTART;VALUE=DATE:19800615\r\n"
                                    "DTEND;VALUE=DATE:19800616\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n",
         {2024, 6, 1}, {2024, 6, 30}, {"Birthday " + day(2024, 6, 15) + ' ' + day(2024, 6, 16)}},
        {"a plain-word TZID its file defines", kEastern + "BEGIN:VEVENT\r\nUID:b1\r\nSUMMARY:Call\r\n"
                                                          "DTSTART;TZID=Eastern:20240110T090000\r\n"
                                                          "DTEND;TZID=Eastern:20240710T100000\r\nEND:VEVENT\r\n",
         {2024, 1, 10}, {2024, 1, 10}, {"Call " + z(2024, 1, 10, 14) + ' ' + z(2024, 7, 10, 14)}},
        {"a made-up TZID with a fixed offset",
         "BEGIN:VTIMEZONE\r\nTZID:MyTimezone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
         "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
         "BEGIN:VEVENT\r\nUID:b2\r\nSUMMARY:Tea\r\nDTSTART;TZID=MyTimezone:20240110T090000\r\nEND:VEVENT\r\n",
         {2024, 1, 10}, {2024, 1, 10}, {"Tea " + z(2024, 1, 10, 3, 30) + ' ' + z(2024, 1, 10, 3, 30)}},
        {"UNTIL in UTC east of UTC keeps its last instance",
         "BEGIN:VEVENT\r\nUID:c1\r\nSUMMARY:East\r\nDTSTART;TZID=Europe/Berlin:20240301T100000\r\n"
         "RRULE:FREQ=DAILY;UNTIL=20240303T090000Z\r\nEND:VEVENT\r\n",
         {2024, 2, 28}, {2024, 3, 10},
         {"East " + z(2024, 3, 1, 9) + ' ' + z(2024, 3, 1, 9), "East " + z(2024, 3, 2, 9) + ' ' + z(2024, 3, 2, 9),
          "East " + z(2024, 3, 3, 9) + ' ' + z(2024, 3, 3, 9)}},
        {"UNTIL in UTC west of UTC stops at it",
         "BEGIN:VEVENT\r\nUID:c2\r\nSUMMARY:West\r\nDTSTART;TZID=America/New_York:20240301T100000\r\n"
         "RRULE:FREQ=DAILY;UNTIL=20240302T140000Z\r\nEND:VEVENT\r\n",
         {2024, 2, 28}, {2024, 3, 10}, {"West " + z(2024, 3, 1, 15) + ' ' + z(2024, 3, 1, 15)}},
        {"events without a UID stand alone",
         "BEGIN:VEVENT\r\nSUMMARY:One\r\nDTSTART:20240501T080000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nSUMMARY:Two\r\nDTSTART:20240502T080000Z\r\nEND:VEVENT\r\n",
         {2024, 5, 1}, {2024, 5, 3},
         {"One " + z(2024, 5, 1, 8) + ' ' + z(2024, 5, 1, 8), "Two " + z(2024, 5, 2, 8) + ' ' + z(2024, 5, 2, 8)}},
        {"an unreadable RRULE leaves the first instance",
         "BEGIN:VEVENT\r\nUID:e1\r\nSUMMARY:Odd\r\nDTSTART:20240601T080000Z\r\nRRULE:FREQ=SOMETIMES\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:e2\r\nSUMMARY:Odder\r\nDTSTART:20240602T080000Z\r\n"
         "RRULE:FREQ=MONTHLY;BYMONTHDAY=40\r\nEND:VEVENT\r\n",
         {2024, 6, 1}, {2024, 8, 30},
         {"Odd " + z(2024, 6, 1, 8) + ' ' + z(2024, 6, 1, 8), "Odder " + z(2024, 6, 2, 8) + ' ' + z(2024, 6, 2, 8)}},
        {"COUNT beside UNTIL ends at whichever comes first; RSCALE=GREGORIAN is the default",
         "BEGIN:VEVENT\r\nUID:e3\r\nSUMMARY:Both\r\nDTSTART:20240601T080000Z\r\n"
         "RRULE:FREQ=DAILY;COUNT=5;UNTIL=20240602T080000Z;RSCALE=GREGORIAN\r\nEND:VEVENT\r\n",
         {2024, 6, 1}, {2024, 6, 30},
         {"Both " + z(2024, 6, 1, 8) + ' ' + z(2024, 6, 1, 8), "Both " + z(2024, 6, 2, 8) + ' ' + z(2024, 6, 2, 8)}},
        {"RDATE periods keep their ends",
         "BEGIN:VEVENT\r\nUID:f1\r\nSUMMARY:Slot\r\nDTSTART:20240913T120000Z\r\nDURATION:PT1H\r\n"
         "RDATE;VALUE=PERIOD:20240914T120000Z/PT2H,20240915T120000Z/20240915T150000Z\r\nEND:VEVENT\r\n",
         {2024, 9, 13}, {2024, 9, 16},
         {"Slot " + z(2024, 9, 13, 12) + ' ' + z(2024, 9, 13, 13), "Slot " + z(2024, 9, 14, 12) + ' ' + z(2024, 9, 14, 14),
          "Slot " + z(2024, 9, 15, 12) + ' ' + z(2024, 9, 15, 15)}},
        {"RANGE=THISANDFUTURE moves the later instances",
         "BEGIN:VEVENT\r\nUID:g1\r\nSUMMARY:Standup\r\nDTSTART:20240301T090000Z\r\nDTEND:20240301T091500Z\r\n"
         "RRULE:FREQ=DAILY;COUNT=4\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:g1\r\nSUMMARY:Standup later\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20240302T090000Z\r\n"
         "DTSTART:20240302T110000Z\r\nDTEND:20240302T113000Z\r\nEND:VEVENT\r\n",
         {2024, 2, 28}, {2024, 3, 10},
         {"Standup " + z(2024, 3, 1, 9) + ' ' + z(2024, 3, 1, 9, 15),
          "Standup later " + z(2024, 3, 2, 11) + ' ' + z(2024, 3, 2, 11, 30),
          "Standup later " + z(2024, 3, 3, 11) + ' ' + z(2024, 3, 3, 11, 30),
          "Standup later " + z(2024, 3, 4, 11) + ' ' + z(2024, 3, 4, 11, 30)}},
        {"the highest SEQUENCE, then the latest DTSTAMP, is the event",
         "BEGIN:VEVENT\r\nUID:h1\r\nSEQUENCE:0\r\nSUMMARY:Old\r\nDTSTART:20240401T090000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:h1\r\nSEQUENCE:2\r\nSUMMARY:New\r\nDTSTART:20240401T100000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:h1\r\nSEQUENCE:1\r\nSUMMARY:Middle\r\nDTSTART:20240401T110000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:h2\r\nDTSTAMP:20240301T000000Z\r\nSUMMARY:Stale\r\nDTSTART:20240402T090000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:h2\r\nDTSTAMP:20240302T000000Z\r\nSUMMARY:Fresh\r\nDTSTART:20240402T100000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:h2\r\nDTSTAMP:20240201T000000Z\r\nSUMMARY:Older\r\nDTSTART:20240402T110000Z\r\nEND:VEVENT\r\n",
         {2024, 4, 1}, {2024, 4, 3},
         {"New " + z(2024, 4, 1, 10) + ' ' + z(2024, 4, 1, 10), "Fresh " + z(2024, 4, 2, 10) + ' ' + z(2024, 4, 2, 10)}},
        {"a date-time RECURRENCE-ID of an all-day series matches by its day",
         "BEGIN:VEVENT\r\nUID:i1\r\nSUMMARY:Shift\r\nDTSTART;VALUE=DATE:20240401\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
         "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:i1\r\nSUMMARY:Shift moved\r\n"
         "RECURRENCE-ID;TZID=W. Europe Standard Time:20240402T000000\r\nDTSTART;VALUE=DATE:20240405\r\nEND:VEVENT\r\n",
         {2024, 3, 30}, {2024, 4, 10},
         {"Shift " + day(2024, 4, 1) + ' ' + day(2024, 4, 2), "Shift " + day(2024, 4, 3) + ' ' + day(2024, 4, 4),
          "Shift moved " + day(2024, 4, 5) + ' ' + day(2024, 4, 6)}},
        {"a stream of several calendars",
         "BEGIN:VEVENT\r\nUID:j1\r\nSUMMARY:First\r\nDTSTART:20240701T080000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:j2\r\nSUMMARY:Second\r\nDTSTART:20240702T080000Z\r\n"
         "END:VEVENT\r\n",
         {2024, 7, 1}, {2024, 7, 3},
         {"First " + z(2024, 7, 1, 8) + ' ' + z(2024, 7, 1, 8), "Second " + z(2024, 7, 2, 8) + ' ' + z(2024, 7, 2, 8)}},
        {"a misspelt END ends its component, the rest is read",
         "BEGIN:VTODO\r\nUID:k0\r\nSUMMARY:task\r\nEND:VTOOD\r\n"
         "BEGIN:VEVENT\r\nUID:k1\r\nSUMMARY:After\r\nDTSTART:20240801T080000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:k2\r\nSUMMARY:Unended\r\nDTSTART:20240802T080000Z\r\n"
         "BEGIN:VEVENT\r\nUID:k3\r\nSUMMARY:Next\r\nDTSTART:20240803T080000Z\r\nEND:VEVENT\r\n",
         {2024, 8, 1}, {2024, 8, 4},
         {"After " + z(2024, 8, 1, 8) + ' ' + z(2024, 8, 1, 8), "Unended " + z(2024, 8, 2, 8) + ' ' + z(2024, 8, 2, 8),
          "Next " + z(2024, 8, 3, 8) + ' ' + z(2024, 8, 3, 8)}},
        {"DTSTART off the rule is the first instance",
         "BEGIN:VEVENT\r\nUID:l1\r\nSUMMARY:Gym\r\nDTSTART:20240301T180000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=2\r\n"
         "END:VEVENT\r\n",
         {2024, 2, 28}, {2024, 3, 31},
         {"Gym " + z(2024, 3, 1, 18) + ' ' + z(2024, 3, 1, 18), "Gym " + z(2024, 3, 4, 18) + ' ' + z(2024, 3, 4, 18),
          "Gym " + z(2024, 3, 11, 18) + ' ' + z(2024, 3, 11, 18)}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Files of earlier rows stay in the home, so each row asks for its own calendar by title.
        // That keeps the rows apart.
        const QString folder = QStringLiteral("case%1").arg(++n);
        home.writeFile(kRoot + folder + "/displayname", folder.toUtf8());
        home.writeFile(kRoot + folder + "/file.ics", calendar(c.body));
        // Uses EXPECT, so one failing row does not stop the rows after it.
        EXPECT_EQ(occurrences(eventsBetween(c.from, c.to, folder)), c.expected) << c.name;
    }
}

// Without a UID an event takes its id from the file name without the extension, and a second one
// in the same file gets a number added. If both had the same id, one could not be fetched, or they
// might be taken for revisions of one event.
TEST_F(CalendarReadingTest, EventsWithoutUidAreFetchedEachByItsOwnId)
{
    home.writeFile(kRoot + "work/export.ics",
                   calendar("BEGIN:VEVENT\r\nSUMMARY:One\r\nDTSTART:20240501T080000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nSUMMARY:Two\r\nDTSTART:20240502T080000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:named\r\nSUMMARY:Three\r\nDTSTART:20240503T080000Z\r\nEND:VEVENT\r\n"));
    QStringList ids;
    for (const QJsonValue &event : eventsBetween({2024, 5, 1}, {2024, 5, 4}).value("events").toArray())
        ids.append(event.toObject().value("id").toString());
    // The event with a UID keeps it, even in a file where others have none.
    EXPECT_EQ(ids, (QStringList{"export", "export#2", "named"}));
    const BridgeResponse second = CalendarProvider().handle("get", QJsonObject{{"id", "export#2"}});
    // Must stop the test on failure, because the next line reads the reply's data without checking
    // it.
    ASSERT_TRUE(second.success);
    EXPECT_EQ(second.data->toObject().value("title").toString(), "Two");
}

// Separates two degrees of damage. A file that cannot be read as a calendar is named in the reply
// and in the log; a file with one bad line still gives its events and is mentioned in the log
// alone.
TEST_F(CalendarReadingTest, SkippedFilesAreNamedInTheReplyAndTheLog)
{
    home.writeFile(kRoot + "work/good.ics",
                   calendar("BEGIN:VEVENT\r\nUID:g\r\nSUMMARY:Fine\r\nDTSTART:20240501T080000Z\r\nEND:VEVENT\r\n"));
    home.writeFile(kRoot + "work/garbage.ics", "not a calendar\n");
    home.writeFile(kRoot + "work/misspelt.ics",
                   calendar("BEGIN:VTODO\r\nUID:t\r\nEND:VTOOD\r\nBEGIN:VEVENT\r\nUID:m\r\nSUMMARY:Kept\r\n"
                            "DTSTART:20240501T090000Z\r\nEND:VEVENT\r\n"));
    ::testing::internal::CaptureStdout();
    // Output is captured around the request because the log goes to standard output.
    const QJsonObject reply = eventsBetween({2024, 5, 1}, {2024, 5, 2});
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(reply.value("count").toInt(), 2);
    // Exactly one entry, so the misspelt file must not be listed. The name is relative to the
    // calendars root and includes the calendar's folder.
    EXPECT_EQ(reply.value("skipped_files").toArray(),
              (QJsonArray{QJsonObject{{"file", "work/garbage.ics"}, {"reason", "not an iCalendar file"}}}));
    EXPECT_TRUE(log.contains("garbage.ics")) << qPrintable(log);
    EXPECT_TRUE(log.contains("misspelt.ics") && log.contains("line 6: END:VTOOD does not match BEGIN:VTODO"))
        << qPrintable(log);
}

TEST_F(CalendarReadingTest, AFileOverTheSizeCapIsSkippedAndSaidSo)
{
    QByteArray big = calendar("BEGIN:VEVENT\r\nUID:big\r\nSUMMARY:Big\r\nDTSTART:20240501T080000Z\r\nDESCRIPTION:");
    // Adds as many bytes as the cap allows to a file that already has some text, so the result is
    // just over the cap. The 12 is the length of DESCRIPTION: with its colon, which puts the
    // filler inside the value.
    big.insert(big.indexOf("DESCRIPTION:") + 12, QByteArray(IcsFileSnapshot::maxBytes, 'x'));
    home.writeFile(kRoot + "work/big.ics", big);
    home.writeFile(kRoot + "work/small.ics",
                   calendar("BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Small\r\nDTSTART:20240501T080000Z\r\nEND:VEVENT\r\n"));
    ::testing::internal::CaptureStdout();
    const QJsonObject reply = eventsBetween({2024, 5, 1}, {2024, 5, 2});
    ::testing::internal::GetCapturedStdout();
    // The oversized file must not keep its neighbour in the same folder from being read.
    EXPECT_EQ(occurrences(reply), QStringList{"Small " + z(2024, 5, 1, 8) + ' ' + z(2024, 5, 1, 8)});
    // The reason gives the cap in words, so this text has to change together with
    // IcsFileSnapshot::maxBytes.
    EXPECT_EQ(reply.value("skipped_files").toArray(),
              (QJsonArray{QJsonObject{{"file", "work/big.ics"}, {"reason", "the file is larger than 16 MiB"}}}));
}

// Rules from long ago that step by seconds or minutes, never match, or match
// rarely: each is answered for the day asked, and a rule with more instances
// than a reply holds is named alone while the day's other events still show.
TEST_F(CalendarReadingTest, RecurrenceBombsAreAnsweredForTheDayAsked)
{
    const QDate today = QDate::currentDate();
    const QByteArray date = today.toString("yyyyMMdd").toLatin1();
    // Two letters per weekday from Monday on: Monday is day 1 and starts at 0, Sunday is day 7 and
    // starts at 12.
    const QByteArray weekday = QByteArray("MOTUWETHFRSASU").mid((today.dayOfWeek() - 1) * 2, 2);
    // Each BY part is taken from today's date, so today passes all of them together. BYHOUR and
    // BYMINUTE then give 09:00 and 09:30, and BYSETPOS picks the first and the last of the set,
    // which are these two. That is why two occurrences are expected below.
    const QByteArray everyList = "FREQ=YEARLY;BYMONTH=" + QByteArray::number(today.month()) + ";BYWEEKNO="
        + QByteArray::number(today.weekNumber()) + ";BYYEARDAY=" + QByteArray::number(today.dayOfYear())
        + ";BYMONTHDAY=" + QByteArray::number(today.day()) + ";BYDAY=" + weekday
        + ";BYHOUR=9;BYMINUTE=0,30;BYSECOND=0;BYSETPOS=1,-1;WKST=MO";
    // The COUNT of two thousand million minutes lasts about 3,800 years, so it has not run out
    // today. The 30 February rule can never match, so a search for its next instance has to end by
    // some other means than finding one.
    const struct { const char *uid; QByteArray rule; } bombs[] = {
        {"every-2-minutes", "FREQ=MINUTELY;INTERVAL=2"},
        {"every-minute-counted", "FREQ=MINUTELY;COUNT=2000000000"},
        {"every-list", everyList},
        {"never", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"},
        {"leap-seconds", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29"},
        {"every-second", "FREQ=SECONDLY"},
    };
    QByteArray body = "BEGIN:VEVENT\r\nUID:ordinary\r\nSUMMARY:Ordinary\r\nDTSTART:" + date
        + "T120000\r\nEND:VEVENT\r\n";
    // All of these start in 1900. Stepping through a rule by seconds from there to today would
    // take more than three thousand million steps, so the reply depends on getting near the asked
    // day without walking there.
    for (const auto &bomb : bombs)
        body += "BEGIN:VEVENT\r\nUID:" + QByteArray(bomb.uid) + "\r\nSUMMARY:" + bomb.uid
            + "\r\nDTSTART:19000101T000000\r\nRRULE:" + bomb.rule + "\r\nEND:VEVENT\r\n";
    home.writeFile(kRoot + "work/bombs.ics", calendar(body));

    const QJsonObject reply = eventsBetween(today, today);
    // An id that does not occur reads as 0 from this map, which the checks for absent events rely
    // on.
    QMap<QString, int> counts;
    for (const QJsonValue &event : reply.value("events").toArray())
        ++counts[event.toObject().value("id").toString()];
    // Measured rather than assumed, because a day with a clock change is not 24 hours long. A
    // normal day of 86400 seconds gives 720 instances at two-minute steps and 1440 at one-minute
    // steps; a 23-hour day gives 690 and 1380.
    const qint64 dayLength = QDateTime(today, QTime(0, 0)).secsTo(QDateTime(today.addDays(1), QTime(0, 0)));
    EXPECT_EQ(counts.value("ordinary"), 1);
    EXPECT_EQ(counts.value("every-2-minutes"), dayLength / 120);
    EXPECT_EQ(counts.value("every-minute-counted"), dayLength / 60);
    EXPECT_EQ(counts.value("every-list"), 2);
    EXPECT_EQ(counts.value("never"), 0);
    // On 29 February this rule matches each second of the day, so nothing is claimed about its
    // count then.
    if (!(today.month() == 2 && today.day() == 29)) {
        EXPECT_EQ(counts.value("leap-seconds"), 0);
    }
    // A day has far more seconds than the 20000 occurrences allowed. The event is left out as a
    // whole; no shortened list of it may appear.
    EXPECT_EQ(counts.value("every-second"), 0);
    const QJsonArray skipped = reply.value("skipped_events").toArray();
    ASSERT_GE(skipped.size(), 1);
    EXPECT_EQ(skipped.at(0).toObject().value("id").toString(), "every-second");
    // The reply has to say why the event is missing, so that an empty result is not mistaken for a
    // free day.
    EXPECT_EQ(skipped.at(0).toObject().value("reason").toString(), "more than 20000 occurrences in the range");
}

// A request for one calendar reads nothing of the other calendars, and
// nothing of its own that did not change since the last request; a change
// in place is seen by the next request.
TEST_F(CalendarReadingTest, ARequestForOneCalendarTouchesOnlyWhatChanged)
{
    auto event = [](const QByteArray &uid, const QByteArray &title) {
        return calendar("BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + title
                        + "\r\nDTSTART:20240501T080000Z\r\nEND:VEVENT\r\n");
    };
    // 120 files in 40 other calendars: enough that reading them by mistake would show clearly in
    // the counters.
    for (int i = 0; i < 40; ++i) {
        const QString folder = QStringLiteral("other%1/").arg(i);
        home.writeFile(kRoot + folder + "displayname", folder.toUtf8());
        for (int j = 0; j < 3; ++j)
            home.writeFile(kRoot + folder + QStringLiteral("e%1.ics").arg(j), event("o", "Other"));
    }
    home.writeFile(kRoot + "one/displayname", "One");
    home.writeFile(kRoot + "one/a.ics", event("a", "First"));
    home.writeFile(kRoot + "one/b.ics", event("b", "Second"));
    const auto titles = [](const QJsonObject &reply) {
        QStringList out;
        for (const QJsonValue &value : reply.value("events").toArray())
            out.append(value.toObject().value("title").toString());
        return out;
    };
    // Also fills whatever is kept between requests. The zeros expected below hold only after this
    // first request has read the calendar.
    EXPECT_EQ(titles(eventsBetween({2024, 5, 1}, {2024, 5, 1}, "One")), (QStringList{"First", "Second"}));

    struct Cost
    {
        quint64 stamps;
        quint64 folders;
    };
    // Runs the request between two readings of the counters and gives the difference. The counters
    // belong to the process, so work done by earlier requests and tests has to be subtracted.
    const auto cost = [&](const std::function<void()> &request) {
        const Cost before{IcsFileSnapshot::stampsTaken(), PimCollection::foldersRead()};
        request();
        return Cost{IcsFileSnapshot::stampsTaken() - before.stamps, PimCollection::foldersRead() - before.folders};
    };
    // eventsBetween() makes a new provider each time, so what is remembered about the files has to
    // outlive the provider object. With no stamp taken either, the request must know that nothing
    // changed without asking each file.
    Cost again = cost([&] { eventsBetween({2024, 5, 1}, {2024, 5, 1}, "One"); });
    EXPECT_EQ(again.stamps, 0u);
    EXPECT_EQ(again.folders, 0u);

    // Another calendar changes: the request for this one still reads nothing.
    home.writeFile(kRoot + "other7/e1.ics", event("o", "Changed"));
    // The title asked for is unchanged, so the 120 files of the others, the rewritten one
    // included, must stay untouched.
    again = cost([&] { eventsBetween({2024, 5, 1}, {2024, 5, 1}, "One"); });
    EXPECT_EQ(again.stamps, 0u);
    EXPECT_LE(again.folders, 1u); // the changed calendar's title, not its files

    // A file of this calendar rewritten in place is read again.
    QFile file(home.filePath(kRoot + "one/b.ics"));
    // ReadWrite does not empty the file, so the new text is laid over the old one. It is one byte
    // longer, with the added exclamation mark, and so leaves no remains of the old text at the
    // end.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray changed = event("b", "Second!");
    ASSERT_EQ(file.write(changed), changed.size());
    // Closing writes out what QFile still buffers. Before that, the request could find the old
    // content.
    file.close();
    QStringList seen;
    again = cost([&] { seen = titles(eventsBetween({2024, 5, 1}, {2024, 5, 1}, "One")); });
    EXPECT_EQ(seen, (QStringList{"First", "Second!"}));
    // The lower limit shows that the counter does move when files are looked at, which gives the
    // zeros above their meaning.
    EXPECT_GE(again.stamps, 2u);
    EXPECT_LE(again.stamps, 6u); // its two files, the folder, and the changed file read
}

// The first request over a calendar of many files reads them in runs, each
// handed to a helper at once, not one hand-over per file; every event is
// there.
TEST_F(CalendarReadingTest, AFirstRequestReadsManyFilesInRuns)
{
    constexpr int files = 200;
    home.writeFile(kRoot + "many/displayname", "Many");
    for (int i = 0; i < files; ++i)
        home.writeFile(kRoot + QStringLiteral("many/e%1.ics").arg(i),
                       calendar("BEGIN:VEVENT\r\nUID:m" + QByteArray::number(i) + "\r\nSUMMARY:Event " + QByteArray::number(i)
                                + "\r\nDTSTART:20240501T080000Z\r\nEND:VEVENT\r\n"));
    // Read after the files are written, so that only the hand-overs of the request below are
    // counted.
    const quint64 before = BoundedFileAccess::handOversMade();
    const QJsonObject reply = eventsBetween({2024, 5, 1}, {2024, 5, 1}, "Many");
    // Checked together with the limit below: few hand-overs prove nothing if events are missing.
    EXPECT_EQ(reply.value("events").toArray().size(), files);
    // At most 50 hand-overs for 200 files, an average of at least four files each. One hand-over
    // per file would come to 200 and fail.
    EXPECT_LE(BoundedFileAccess::handOversMade() - before, quint64(files / 4));
}

} // namespace calendar_reading_test

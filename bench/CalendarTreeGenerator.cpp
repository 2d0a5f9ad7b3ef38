/*
 * Fills a directory with four calendars of synthetic iCalendar events and returns how many it
 * made, how many recur and their total size. Each event takes three draws from one generator with
 * a fixed seed, for its date, hour and kind; the kind then decides between all-day, single timed
 * and recurring. Dates are counted from the current day, so the tree changes from one day to the
 * next although the draws stay the same.
 */
#include "CalendarTreeGenerator.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <random>

namespace {
// Joined only to files of timed events, whose DTSTART names this TZID; all-day events carry plain
// dates and need no zone.
const QByteArray kZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Copenhagen\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\nDTSTART:19700329T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

QByteArray day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}
}

CalendarTreeGenerator::Result CalendarTreeGenerator::generate(const QString &root, int events)
{
    Result result;
    std::mt19937 random(42);
    const QStringList calendars{QStringLiteral("work"), QStringLiteral("home"), QStringLiteral("family"),
                                QStringLiteral("shared")};
    for (const QString &name : calendars) {
        QDir().mkpath(root + QLatin1Char('/') + name);
        QFile title(root + QLatin1Char('/') + name + QStringLiteral("/displayname"));
        if (title.open(QIODevice::WriteOnly))
            title.write(name.toUtf8());
    }
    const QDate today = QDate::currentDate();
    for (int i = 0; i < events; ++i) {
        const QString uid = QStringLiteral("event-%1").arg(i, 5, 10, QLatin1Char('0'));
        // The remainder becomes an int before the subtraction, which would wrap around in unsigned
        // arithmetic: 0 gives 365 days ago, 729 gives 364 days ahead.
        const QDate date = today.addDays(int(random() % 730) - 365);
        // Starts run from 07 to 18, so an event of one hour ends by 19 and both times can share
        // one date.
        const int hour = 7 + int(random() % 12);
        // Kinds 0 to 4 are all-day, 5 to 89 single timed events and 90 to 99 series. Kind 93 is
        // odd, so weekly, and divisible by 3, so it has attendees as well.
        const int kind = int(random() % 100);
        QByteArray body = "BEGIN:VEVENT\r\nUID:" + uid.toUtf8() + "\r\nDTSTAMP:20240101T000000Z\r\n"
                          "SUMMARY:Meeting number " + QByteArray::number(i) + "\r\n"
                          "DESCRIPTION:Agenda: review\\, plan and decide.\\nBring notes.\r\n"
                          "LOCATION:Room " + QByteArray::number(i % 40) + "\r\n";
        if (kind < 5) {
            // DTEND is exclusive, so an event of one day ends on the next date.
            body += "DTSTART;VALUE=DATE:" + day(date) + "\r\nDTEND;VALUE=DATE:" + day(date.addDays(1)) + "\r\n";
        } else {
            const QByteArray start = day(date) + 'T' + QByteArray::number(hour).rightJustified(2, '0') + "0000";
            const QByteArray end = day(date) + 'T' + QByteArray::number(hour + 1).rightJustified(2, '0') + "0000";
            body += "DTSTART;TZID=Europe/Copenhagen:" + start + "\r\nDTEND;TZID=Europe/Copenhagen:" + end + "\r\n";
            if (kind >= 90) {
                ++result.recurring;
                body += kind % 2 ? QByteArray("RRULE:FREQ=WEEKLY;COUNT=60\r\n")
                                 : "RRULE:FREQ=DAILY;UNTIL=" + day(date.addDays(400)) + "T235959Z\r\n";
                // An exception removes an occurrence only if it equals its start, hence the same
                // hour and zone. Seven days on is an occurrence of both the weekly and the daily
                // rule.
                body += "EXDATE;TZID=Europe/Copenhagen:" + day(date.addDays(7)) + 'T'
                    + QByteArray::number(hour).rightJustified(2, '0') + "0000\r\n";
            }
            if (kind % 3 == 0)
                body += "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.org\r\n"
                        "ATTENDEE;CN=Bob;PARTSTAT=NEEDS-ACTION:mailto:bob@example.org\r\n";
        }
        body += "END:VEVENT\r\n";
        const QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n"
            + (kind < 5 ? QByteArray() : kZone) + body + "END:VCALENDAR\r\n";
        QFile out(root + QLatin1Char('/') + calendars.at(i % calendars.size()) + QLatin1Char('/') + uid
                  + QStringLiteral(".ics"));
        if (out.open(QIODevice::WriteOnly))
            out.write(file);
        result.bytes += file.size();
        ++result.events;
    }
    return result;
}

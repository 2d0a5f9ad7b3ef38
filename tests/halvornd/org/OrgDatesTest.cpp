/*
 * Checks how org timestamps are parsed, written back and moved by their repeaters, and how dates
 * are turned into reply strings and read from requests. Most tests are tables of input and
 * expected text. The repeater tests pass in the current time as a fixed value, and the tests that
 * depend on local time set a zone through ScopedTz, so results do not vary with the machine or the
 * day.
 */
#include "halvornd/org/OrgDates.h"
#include "halvornd/org/OrgTimestamp.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Runs the test body under a time zone given as a POSIX TZ string, so no
// zone database is needed.
class ScopedTz
{
public:
    // The old value is saved before it is overwritten, and m_had tells an unset TZ from an empty
    // one. The C library picks up the change at tzset(). TZ belongs to the whole process, so two
    // zones cannot be in force at once.
    explicit ScopedTz(const char *tz) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    // Runs also when an assertion leaves the test early, so the next test sees the zone it would
    // have had.
    ~ScopedTz()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// POSIX offsets count westward, so CET-1 is one hour ahead of UTC. Summer time runs from the last
// Sunday in March to the last Sunday in October, ending at 03:00.
const char *const copenhagen = "CET-1CEST,M3.5.0,M10.5.0/3";
// Five hours behind UTC, with summer time from the second Sunday in March to the first Sunday in
// November, both at the default hour of 02:00.
const char *const newYork = "EST5EDT,M3.2.0,M11.1.0";

} // namespace

TEST(OrgTimestamp, ParseAndFormatTable)
{
    // The formatted text can differ from the input: 9:05 is padded to 09:05, a foreign or wrong
    // day name becomes the English one for the date, and of a range over several days only the
    // first timestamp is kept. An empty `time` means that the timestamp has none.
    const struct
    {
        const char *in;
        const char *formatted; // nullptr: does not parse
        bool active;
        const char *date;
        const char *time;
    } cases[] = {
        {"<2026-03-05 Thu>", "<2026-03-05 Thu>", true, "2026-03-05", ""},
        {"[2026-03-05 Thu 14:30]", "[2026-03-05 Thu 14:30]", false, "2026-03-05", "14:30"},
        {"<2026-03-05 tor 9:05 +1w -3d>", "<2026-03-05 Thu 09:05 +1w -3d>", true, "2026-03-05", "09:05"},
        {"<2026-03-05 Do .+2d>", "<2026-03-05 Thu .+2d>", true, "2026-03-05", ""},
        {"<2026-03-05 Thu ++1m --2w>", "<2026-03-05 Thu ++1m --2w>", true, "2026-03-05", ""},
        {"<2026-03-05 Thu 10:00-11:30>", "<2026-03-05 Thu 10:00-11:30>", true, "2026-03-05", "10:00"},
        {"<2026-03-05 Thu>--<2026-03-07 Sat>", "<2026-03-05 Thu>", true, "2026-03-05", ""},
        {"<2026-03-05>", "<2026-03-05 Thu>", true, "2026-03-05", ""},
        {"<2026-03-05 Wed>", "<2026-03-05 Thu>", true, "2026-03-05", ""}, // the day name is recomputed
        {"<2026-03-05 Thu .+1d/3d>", "<2026-03-05 Thu .+1d/3d>", true, "2026-03-05", ""},
        {"<2026-03-05 Thu 08:00 ++1w/2w -1d>", "<2026-03-05 Thu 08:00 ++1w/2w -1d>", true, "2026-03-05", "08:00"},
        {"<2026-03-05 Thu -3d +1w>", "<2026-03-05 Thu -3d +1w>", true, "2026-03-05", ""}, // cookies in their order
        {"<2024-02-30 Fri>", nullptr, true, "", ""},
        {"<2026-03-05 Thu 25:00>", nullptr, true, "", ""},
        {"<2026-3-5 Thu>", nullptr, true, "", ""},
        {"2026-03-05", nullptr, true, "", ""},
        {"<2026-03-05 Thu", nullptr, true, "", ""},
        {"<2026-03-05 Thu +w>", nullptr, true, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const auto ts = OrgTimestamp::parse(c.in);
        // The other columns mean nothing for a row that must not parse.
        if (!c.formatted) {
            EXPECT_FALSE(ts.has_value());
            continue;
        }
        ASSERT_TRUE(ts.has_value());
        EXPECT_EQ(ts->format(), QByteArray(c.formatted));
        EXPECT_EQ(ts->isActive(), c.active);
        EXPECT_EQ(ts->date(), QDate::fromString(c.date, Qt::ISODate));
        EXPECT_EQ(ts->time().has_value(), *c.time != 0);
        if (*c.time) {
            EXPECT_EQ(*ts->time(), QTime::fromString(c.time, "HH:mm"));
        }
    }
    const auto rep = OrgTimestamp::parse("<2026-03-05 Thu .+2w>")->repeater();
    ASSERT_TRUE(rep.has_value());
    EXPECT_EQ(rep->mark, QByteArray(".+"));
    EXPECT_EQ(rep->value, 2);
    EXPECT_EQ(rep->unit, OrgTimestamp::Unit::Week);
    // 31 January plus a month is "31 February"; 2026 has 28 days in that month, so the 3 left over
    // lead to 3 March.
    EXPECT_EQ(OrgTimestamp::addUnits(QDate(2026, 1, 31), 1, OrgTimestamp::Unit::Month), QDate(2026, 3, 3));
}

// From 5 March with the 20th as today, `+1w` moves one step to the 12th, though that is past;
// `++1w` goes on over the 12th and 19th to the 26th; `.+2d` counts from today to the 22nd. A
// `--2d` cookie is dropped by the move, while `-3d` stays.
TEST(OrgTimestamp, RepeatersMoveLikeOrg)
{
    const QDate today(2026, 3, 20);
    const struct
    {
        const char *in;
        const char *next;
    } cases[] = {
        {"<2026-03-05 Thu +1w>", "<2026-03-12 Thu +1w>"},
        {"<2026-03-05 Thu 08:00 ++1w>", "<2026-03-26 Thu 08:00 ++1w>"},
        {"<2026-03-05 Thu .+2d>", "<2026-03-22 Sun .+2d>"},
        {"<2026-01-31 Sat +1m -3d>", "<2026-03-03 Tue +1m -3d>"},
        {"<2026-03-05 Thu ++1w --2d>", "<2026-03-26 Thu ++1w>"},
        {"<2026-03-05 Thu --2d ++1w>", "<2026-03-26 Thu ++1w>"},
        {"<2026-03-05 Thu 08:00 -2d .+2d>", "<2026-03-22 Sun 08:00 -2d .+2d>"},
        {"<2026-03-05 Thu .+1d/3d>", "<2026-03-21 Sat .+1d/3d>"},
        {"<2026-03-05 Thu ++1y>", "<2027-03-05 Fri ++1y>"},
        {"<2026-03-05 Thu>", "<2026-03-05 Thu>"},
        // An interval of 0 moves nothing, but `.+` still moves to today.
        {"<2026-03-05 Thu +0d>", "<2026-03-05 Thu +0d>"},
        {"<2026-03-05 Thu ++0w>", "<2026-03-05 Thu ++0w>"},
        {"<2026-03-05 Thu .+0d>", "<2026-03-20 Fri .+0d>"},
        // A date long past.
        {"<1900-01-31 Wed ++1m>", "<2026-04-03 Fri ++1m>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        // The time is noon, so a timed repeater is measured against 12:00 and not the start of the
        // day. The 1900 row first overflows from "31 February" to 3 March; every later step then
        // keeps day 3, which gives 3 April 2026 as the first date after today.
        EXPECT_EQ(OrgTimestamp::parse(c.in)->repeated(QDateTime(today, QTime(12, 0)))->format(), QByteArray(c.next));
    }
}

// Months and years as Emacs org 9.5 shifts them on completion (each case
// checked there): the month moves, the day stays and a day past the end of
// the month runs on into the next one; `++` moves one interval at a time
// from the date the last one gave; `.+` moves from today.
TEST(OrgTimestamp, MonthRepeatersOverflowAsOrgWritesThem)
{
    // For `++1m` from 31 October with 15 December as today, "31 November" becomes 1 December,
    // which is still past, so another step gives 1 January. A date equal to today moves on as
    // well: 15 December becomes 15 January. In the leap year 2028, 31 January plus a month is 2
    // March, a day earlier than in 2027.
    const struct
    {
        const char *in;
        const char *today;
        const char *next;
    } cases[] = {
        {"<2027-01-31 Sun +1m>", "2027-01-15", "<2027-03-03 Wed +1m>"},
        {"<2028-01-31 Mon +1m>", "2028-01-01", "<2028-03-02 Thu +1m>"},
        {"<2027-03-31 Wed +1m>", "2027-01-01", "<2027-05-01 Sat +1m>"},
        {"<2027-01-31 Sun +2m>", "2027-01-01", "<2027-03-31 Wed +2m>"},
        {"<2027-01-29 Fri +1m>", "2027-01-01", "<2027-03-01 Mon +1m>"},
        {"<2027-05-31 Mon 10:00 +1m>", "2027-01-01", "<2027-07-01 Thu 10:00 +1m>"},
        {"<2027-01-31 Sun +1m -3d>", "2027-01-01", "<2027-03-03 Wed +1m -3d>"},
        {"<2028-02-29 Tue +1y>", "2028-01-01", "<2029-03-01 Thu +1y>"},
        {"<2027-01-31 Sun ++1m>", "2027-01-15", "<2027-03-03 Wed ++1m>"},
        {"<2026-10-31 Sat ++1m>", "2026-12-15", "<2027-01-01 Fri ++1m>"},
        {"<2026-08-31 Mon ++1m>", "2026-12-15", "<2027-01-01 Fri ++1m>"},
        {"<2026-11-30 Mon ++1m>", "2026-12-15", "<2026-12-30 Wed ++1m>"},
        {"<2026-12-15 Tue ++1m>", "2026-12-15", "<2027-01-15 Fri ++1m>"},
        {"<2027-01-31 Sun .+1m>", "2027-01-31", "<2027-03-03 Wed .+1m>"},
        {"<2027-10-31 Sun .+1m>", "2027-10-31", "<2027-12-01 Wed .+1m>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const QDateTime now(QDate::fromString(c.today, Qt::ISODate), QTime(12, 0));
        EXPECT_EQ(OrgTimestamp::parse(c.in)->repeated(now)->format(), QByteArray(c.next));
    }
}

// Hourly repeaters and timed `++` repeaters as Emacs org 9.5 writes them on
// completion at 14:37:20 (each case checked there): an hourly one moves the
// time of day, the date with it past midnight, and a time range keeps its
// length; `++` stops at the first time after now, not after today; `.+` moves
// from now to the minute. Org refuses an hourly repeater without a time.
TEST(OrgTimestamp, HourRepeatersMoveTheTimeAsOrgWritesThem)
{
    // The seconds are there to show that `.+` drops them: `.+2h` gives 16:37. For `++3h` from
    // 10:00, 13:00 is past and 16:00 is the first hit. The row from 10 December needs 30 steps of
    // 5 hours, 150 in all, to reach 16:00 on the 16th. `++1d` from 23:00 the day before stops at
    // 23:00 today, which is still ahead; from 15:00 today it moves to tomorrow, because at least
    // one step is taken.
    const QDateTime now(QDate(2026, 12, 16), QTime(14, 37, 20));
    const struct
    {
        const char *in;
        const char *next; // nullptr: refused
    } cases[] = {
        {"<2026-12-16 Wed 10:00 +1h>", "<2026-12-16 Wed 11:00 +1h>"},
        {"<2026-12-16 Wed 10:00 ++3h>", "<2026-12-16 Wed 16:00 ++3h>"},
        {"<2026-12-16 Wed 10:00 .+2h>", "<2026-12-16 Wed 16:37 .+2h>"},
        {"<2026-12-16 Wed 18:00 .+2h>", "<2026-12-16 Wed 16:37 .+2h>"},
        {"<2026-12-16 Wed 23:30 +1h>", "<2026-12-17 Thu 00:30 +1h>"},
        {"<2026-12-16 Wed 10:00-11:30 +2h>", "<2026-12-16 Wed 12:00-13:30 +2h>"},
        {"<2026-12-16 Wed 22:00-23:30 +2h>", "<2026-12-17 Thu 00:00-01:30 +2h>"},
        {"<2026-12-10 Thu 10:00 ++5h>", "<2026-12-16 Wed 16:00 ++5h>"},
        {"<2026-12-15 Tue 23:00 ++1d>", "<2026-12-16 Wed 23:00 ++1d>"},
        {"<2026-12-16 Wed 15:00 ++1d>", "<2026-12-17 Thu 15:00 ++1d>"},
        {"<2026-12-16 Wed 10:00 +0h>", "<2026-12-16 Wed 10:00 +0h>"},
        {"<2026-12-16 Wed 10:00 ++0h>", "<2026-12-16 Wed 10:00 ++0h>"},
        {"<2026-12-16 Wed 10:00 .+0h>", "<2026-12-16 Wed 14:37 .+0h>"},
        {"<2026-12-16 Wed +12h>", nullptr},
        {"<2026-12-16 Wed ++1h>", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const auto next = OrgTimestamp::parse(c.in)->repeated(now);
        // A refusal is an empty optional and not an unchanged timestamp, so callers can tell it
        // from `+0h`, which moves nothing.
        if (!c.next) {
            EXPECT_FALSE(next.has_value());
            continue;
        }
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->format(), QByteArray(c.next));
    }
}

// A date without a time stands for local midnight, so east of Greenwich its UTC form falls on the
// day before: 5 March in Copenhagen is 23:00 on the 4th, and in July, two hours ahead, 22:00. The
// inner blocks end one zone before the next is set.
TEST(OrgDates, ReplyFormIsUtcOfLocalTimeInBothZones)
{
    {
        ScopedTz tz(copenhagen);
        EXPECT_EQ(OrgDates::replyForm(QDate(2026, 3, 5)), "2026-03-04T23:00:00Z");
        EXPECT_EQ(OrgDates::replyForm(QDate(2026, 3, 5), QTime(14, 30)), "2026-03-05T13:30:00Z");
        EXPECT_EQ(OrgDates::replyForm(QDate(2026, 7, 1)), "2026-06-30T22:00:00Z"); // summer time
        EXPECT_EQ(OrgDates::replyForm(*OrgTimestamp::parse("<2026-03-05 Thu 14:30 +1w>")), "2026-03-05T13:30:00Z");
    }
    {
        ScopedTz tz(newYork);
        EXPECT_EQ(OrgDates::replyForm(QDate(2026, 3, 5)), "2026-03-05T05:00:00Z");
        // West of Greenwich the day can move the other way: 20:00 in New York is 01:00 UTC on the
        // next day.
        EXPECT_EQ(OrgDates::replyForm(QDate(2026, 3, 5), QTime(20, 0)), "2026-03-06T01:00:00Z");
        // 02:30 on the day clocks go forward does not exist; it moves forward.
        EXPECT_EQ(OrgDates::replyForm(QDate(2026, 3, 8), QTime(2, 30)), "2026-03-08T07:30:00Z");
    }
    EXPECT_EQ(OrgDates::replyForm(qint64(0)), "1970-01-01T00:00:00Z");
    // An invalid date gives an empty string, not some default day.
    EXPECT_EQ(OrgDates::replyForm(QDate()), QString());
}

// Dates and org timestamps are taken as written and give the same result in both zones; only forms
// with an offset depend on the zone. 23:30 UTC on 1 March is 00:30 on the 2nd in Copenhagen but
// 18:30 on the 1st in New York. A zone letter after the form with a space is invalid, as are days
// and hours that do not exist.
TEST(OrgDates, RequestDateFormsInBothZones)
{
    using R = OrgDates::RequestDate;
    const struct
    {
        const char *in;
        R::Kind kind;
        const char *copenhagenStored;
        const char *newYorkStored;
    } cases[] = {
        {"", R::Clear, "", ""},
        {"-", R::Clear, "", ""},
        {"2026-03-05", R::Date, "<2026-03-05 Thu>", "<2026-03-05 Thu>"},
        {"2026-03-05 14:30", R::Date, "<2026-03-05 Thu 14:30>", "<2026-03-05 Thu 14:30>"},
        {"2026-03-05T14:30", R::Date, "<2026-03-05 Thu 14:30>", "<2026-03-05 Thu 14:30>"},
        // Instants become the local calendar day, without a time.
        {"2025-03-01T08:00:00Z", R::Date, "<2025-03-01 Sat>", "<2025-03-01 Sat>"},
        {"2025-03-01T23:30:00Z", R::Date, "<2025-03-02 Sun>", "<2025-03-01 Sat>"},
        {"2025-03-01T02:00:00.123Z", R::Date, "<2025-03-01 Sat>", "<2025-02-28 Fri>"},
        {"2025-03-01T00:30:00+01:00", R::Date, "<2025-03-01 Sat>", "<2025-02-28 Fri>"},
        {"2025-03-01T20:00:00-0500", R::Date, "<2025-03-02 Sun>", "<2025-03-01 Sat>"},
        {"<2026-03-05 tor +1w>", R::Date, "<2026-03-05 Thu +1w>", "<2026-03-05 Thu +1w>"},
        {"[2026-03-05 Thu]", R::Date, "[2026-03-05 Thu]", "[2026-03-05 Thu]"},
        {"2024-02-30", R::Invalid, "", ""},
        {"2026-03-05 25:00", R::Invalid, "", ""},
        {"2026-03-05 14:30Z", R::Invalid, "", ""},
        {"05/03/2026", R::Invalid, "", ""},
        {"tomorrow", R::Invalid, "", ""},
    };
    for (const char *zone : {copenhagen, newYork}) {
        ScopedTz tz(zone);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.in);
            const R r = OrgDates::parseRequestDate(QString::fromUtf8(c.in));
            EXPECT_EQ(r.kind, c.kind);
            // For Clear and Invalid only the kind is checked, since the table has no timestamp for
            // them.
            if (c.kind == R::Date) {
                // The comparison is of pointers, which works because the loop runs over these same
                // two constants.
                EXPECT_EQ(r.timestamp.format(), QByteArray(zone == copenhagen ? c.copenhagenStored : c.newYorkStored));
            }
        }
    }
}

// One instant is followed through all the helpers: 09:15:42 UTC is 10:15:42 in Copenhagen in
// winter. The stamp drops the seconds, while the conversions to and from epoch seconds keep them.
TEST(OrgDates, InactiveStampsAndLocalDays)
{
    ScopedTz tz(copenhagen);
    const qint64 t = QDateTime(QDate(2026, 3, 5), QTime(9, 15, 42), Qt::UTC).toSecsSinceEpoch();
    EXPECT_EQ(OrgDates::inactiveStamp(t), QByteArray("[2026-03-05 Thu 10:15]"));
    // 23:30 UTC is already half past midnight on the 6th in local time.
    EXPECT_EQ(OrgDates::localDate(QDateTime(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC).toSecsSinceEpoch()),
              QDate(2026, 3, 6));
    EXPECT_EQ(OrgDates::localToEpoch(QDate(2026, 3, 5), QTime(10, 15, 42)), t);
    EXPECT_EQ(OrgDates::epochToLocal(t).time(), QTime(10, 15, 42));
}

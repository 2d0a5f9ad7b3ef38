/*
 * Checks the readers and writers of dates under several time zones of the process. The InZone
 * tests run once for each entry of zones, while the OrgDateAcrossZones tests set their zones
 * themselves. ISO text is expected to mean UTC and org text the local wall clock, so the expected
 * values come from utc() or local() accordingly. A TimeZoneScope must be alive both while a text
 * is read and while a local value is built or shown.
 */
#include "support/QtPrinters.h"
#include "TimeZoneScope.h"
#include "data/ReplyDates.h"
#include "data/SafeDateParser.h"
#include "data/sections/IndexDateText.h"

#include <QDateTime>
#include <QJsonObject>
#include <gtest/gtest.h>

// A namespace of its own: test files are compiled together in batches.
namespace safe_date_parser_test {

namespace {

// Zones on both sides of UTC, so that a date slipping a day in either direction shows up.
const char *const zones[] = {"UTC", "Europe/Copenhagen", "America/Los_Angeles", "Pacific/Auckland"};

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The instant depends on the zone in force, so tables that use this are built inside the test body
// and not as constants of the file.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

class InZone : public ::testing::TestWithParam<const char *>
{
protected:
    // As a member, the zone is set before the test body runs and lasts until the fixture is
    // destroyed. GetParam() already works here because GoogleTest sets the parameter before it
    // builds the fixture.
    TimeZoneScope zone{GetParam()};
};

// The ISO parser always reads UTC, whatever the zone of the process.
TEST_P(InZone, IsoParserReadsDigitGroupsAsUtc)
{
    struct Case {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // The pattern is looked for inside the text, so words around a date do no harm. Parts out of
    // range carry over: February 2024 has 29 days, so the 30th becomes 1 March, month 13 becomes
    // January 2025, and 24:00 becomes the next midnight. The fraction .123 is dropped.
    const Case cases[] = {
        {"2024-03-05T10:20:30.123Z", utc(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05T10:20:30Z", utc(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05T10:20:30+02:00", utc(2024, 3, 5, 10, 20, 30)}, // offset ignored
        {"2024-03-05T10:20:30-07:00", utc(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05", utc(2024, 3, 5)},
        {"2024-03-05 14:30", utc(2024, 3, 5)}, // only the date pattern matches
        {"due 2024-03-05!", utc(2024, 3, 5)},
        {"2024-02-30", utc(2024, 3, 1)},        // rolls over like a calendar
        {"2024-13-01", utc(2025, 1, 1)},
        {"2024-03-05T24:00:00Z", utc(2024, 3, 6)},
        {"05.03.2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = SafeDateParser::shared().parse(QString::fromLatin1(c.text));
        // Stops the test when only one side has a value, so the expected value below can be read
        // once parsed is known to be set.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->toUTC(), *c.expected);
        }
    }
    EXPECT_FALSE(SafeDateParser::shared().parse(std::nullopt));
    EXPECT_EQ(parseISO8601(QStringLiteral("2024-03-05T10:20:30Z")), utc(2024, 3, 5, 10, 20, 30));
}

TEST_P(InZone, FormatterWritesUtcWithZ)
{
    EXPECT_EQ(SafeDateParser::string(utc(2024, 3, 5)), QStringLiteral("2024-03-05T00:00:00Z"));
    EXPECT_EQ(formatISO8601(utc(2024, 12, 31, 23, 59, 59)), QStringLiteral("2024-12-31T23:59:59Z"));
    // A local moment is written as the same instant in UTC.
    const QDateTime noon = local(2024, 7, 1, 12, 0);
    // In Copenhagen, for example, noon on 1 July is two hours ahead of UTC and is written as
    // 2024-07-01T10:00:00Z.
    EXPECT_EQ(SafeDateParser::string(noon), noon.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")));
    EXPECT_EQ(SafeDateParser::shared().parse(SafeDateParser::string(noon)), noon.toUTC());
}

TEST_P(InZone, OrgParserReadsLocalTime)
{
    struct Case {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // Brackets, weekday and repeater are optional, and a range gives its start. The weekday is not
    // checked against the date: "lør" is Saturday, yet 5 March 2024 is a Tuesday.
    const Case cases[] = {
        {"<2024-03-05 Tue 14:30>", local(2024, 3, 5, 14, 30)},
        {"<2024-03-05 Tue>", local(2024, 3, 5)},
        {"[2024-03-05 Tue 14:30]", local(2024, 3, 5, 14, 30)},
        {"2024-03-05", local(2024, 3, 5)},
        {"<2024-03-05 tir 09:05 +1w>", local(2024, 3, 5, 9, 5)},
        {"<2024-03-05 lør>", local(2024, 3, 5)},                       // weekday in Danish
        {"<2024-03-05 Tue 10:00>--<2024-03-06 Wed 11:00>", local(2024, 3, 5, 10, 0)},
        {"due 2024-03-05!", local(2024, 3, 5)},
        {"2024-03-05 14:30", local(2024, 3, 5, 14, 30)},                 // no weekday: the time stays
        {"  \t<2024-03-05 Tue>  ", local(2024, 3, 5)},
        {"no date here", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Read as UTF-8, because the "ø" in the table takes more than one byte and Latin-1 would
        // split it in two.
        const auto parsed = parseOrgDate(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->toUTC(), c.expected->toUTC());
        }
    }
    EXPECT_FALSE(parseOrgDate(std::nullopt));
}

TEST_P(InZone, LocalDayStringUsesTheCurrentZone)
{
    // 23:30 UTC is already the next day east of UTC and still the same day west of it.
    const QDateTime lateUtc = utc(2024, 3, 5, 23, 30);
    // Copenhagen shows this moment as 00:30 on 6 March, Los Angeles as 15:30 on 5 March.
    EXPECT_EQ(SafeDateParser::localDayString(lateUtc),
              lateUtc.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    // The first and the last minute of a local day must both give that day.
    EXPECT_EQ(SafeDateParser::localDayString(local(2024, 3, 5, 0, 0)), QStringLiteral("2024-03-05"));
    EXPECT_EQ(SafeDateParser::localDayString(local(2024, 3, 5, 23, 59)), QStringLiteral("2024-03-05"));
}

INSTANTIATE_TEST_SUITE_P(Zones, InZone, ::testing::ValuesIn(zones),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "Europe/Copenhagen" becomes "Europe_Copenhagen".
                             for (char &c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

TEST(OrgDateAcrossZones, SameTextIsADifferentInstantPerZone)
{
    // Declared outside the blocks so that the results outlive the two scopes, which must not
    // overlap.
    std::optional<QDateTime> copenhagen, losAngeles;
    {
        TimeZoneScope zone("Europe/Copenhagen");
        copenhagen = parseOrgDate(QStringLiteral("<2024-03-05 Tue 14:30>"));
    }
    {
        TimeZoneScope zone("America/Los_Angeles");
        losAngeles = parseOrgDate(QStringLiteral("<2024-03-05 Tue 14:30>"));
    }
    ASSERT_TRUE(copenhagen && losAngeles);
    // In early March Copenhagen is one hour ahead of UTC and Los Angeles eight hours behind, so
    // 14:30 becomes 13:30 and 22:30.
    EXPECT_EQ(copenhagen->toUTC(), utc(2024, 3, 5, 13, 30));
    EXPECT_EQ(losAngeles->toUTC(), utc(2024, 3, 5, 22, 30));
}

TEST(OrgDateAcrossZones, KeepsWallClockOnDaylightSavingDays)
{
    TimeZoneScope zone("Europe/Copenhagen");
    // 31 March 2024: clocks go from 02:00 to 03:00.
    const auto parsed = parseOrgDate(QStringLiteral("<2024-03-31 Sun 14:30>"));
    // By the afternoon the offset is two hours, which gives 12:30 UTC. Adding 14 and a half hours
    // to local midnight would land on 15:30 local time instead.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toUTC(), utc(2024, 3, 31, 12, 30));
}

// A reading that the clocks skip moves forward by the length of the gap, as
// a calendar does, in every reader of local dates; it never falls back to
// midnight UTC, which west of Greenwich is the evening before.
TEST(OrgDateAcrossZones, DaylightSavingGapsMoveForward)
{
    struct Case
    {
        const char *zone;
        const char *orgText;     // as org writes it
        const char *indexText;   // as halvornd's index keeps a local time
        // The day and time a local clock shows after the reading, with the move across the gap
        // already made.
        QDate day;
        QTime time;
    };
    const Case cases[] = {
        // Cuba skips midnight: 00:00 becomes 01:00.
        {"America/Havana", "<2024-03-10 Sun>", "2024-03-10 00:00:00", {2024, 3, 10}, {1, 0}},
        {"America/Havana", "<2024-03-10 Sun 00:30>", "2024-03-10 00:30:00", {2024, 3, 10}, {1, 30}},
        {"Pacific/Auckland", "<2024-09-29 Sun 02:30>", "2024-09-29 02:30:00", {2024, 9, 29}, {3, 30}},
        {"Europe/Copenhagen", "<2024-03-31 Sun 02:15>", "2024-03-31 02:15:00", {2024, 3, 31}, {3, 15}},
        // Outside a gap nothing moves.
        {"Pacific/Auckland", "<2024-09-29 Sun 01:59>", "2024-09-29 01:59:00", {2024, 9, 29}, {1, 59}},
        {"America/Havana", "<2024-03-11 Mon>", "2024-03-11 00:00:00", {2024, 3, 11}, {0, 0}},
    };
    for (const Case &c : cases) {
        // The scope lasts for the whole round, because toLocalTime() below needs the same zone as
        // the readers.
        TimeZoneScope zone(c.zone);
        const QString org = QString::fromLatin1(c.orgText);
        const std::optional<QDateTime> readings[] = {
            parseOrgDate(org),
            ReplyDates::lenient(QJsonObject{{QStringLiteral("d"), org}}, QStringLiteral("d")),
            IndexDateText::parse(QString::fromLatin1(c.indexText)),
        };
        for (const auto &reading : readings) {
            ASSERT_TRUE(reading) << c.zone << " " << c.orgText;
            const QDateTime shown = reading->toLocalTime();
            EXPECT_EQ(shown.date(), c.day) << c.zone << " " << c.orgText;
            EXPECT_EQ(shown.time(), c.time) << c.zone << " " << c.orgText;
        }
    }
}

} // namespace

} // namespace safe_date_parser_test

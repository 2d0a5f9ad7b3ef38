/*
 * Checks the two halves of GTDEffort with tables of cases: parsing "hours:minutes" text into a
 * count of minutes, and formatting such a count for display. Text that does not fit gives no value
 * rather than zero, and the last test feeds a parsed value into the formatter.
 */
#include "data/GTDEffort.h"

#include <gtest/gtest.h>

namespace {

TEST(GTDEffort, ParsesHoursAndMinutes)
{
    struct Case {
        const char *text;
        std::optional<qint64> minutes;
    };
    // Each part carries its own sign and minutes may pass 59: "+1:-15" is 60 - 15 = 45, "-1:30" is
    // -60 + 30 = -30, and "1:75" is 60 + 75 = 135. Colons around the text are dropped, yet ":30"
    // alone has no hours and is refused.
    const Case cases[] = {
        {"1:30", 90},        {"0:45", 45},           {"1:75", 135},       {"10:00", 600},
        {"::1:30::", 90},    {"+1:-15", 45},         {"-1:30", -30},      {"90", std::nullopt},
        {"1:30:00", std::nullopt}, {":30", std::nullopt}, {"1h", std::nullopt}, {"1: 30", std::nullopt},
        {"a:b", std::nullopt}, {"", std::nullopt},   {"+:30", std::nullopt},
        {"153722867280912931:0", std::nullopt},     // hours * 60 beyond 64 bits
        {"99999999999999999999:0", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GTDEffort::parseToMinutes(QString::fromLatin1(c.text)), c.minutes);
    }
}

TEST(GTDEffort, FormatsMinutesForDisplay)
{
    struct Case {
        qint64 minutes;
        const char *text;
    };
    // A part that is zero is left out, except that 0 itself must still show as "0m".
    const Case cases[] = {
        {0, "0m"}, {45, "45m"}, {59, "59m"}, {60, "1h"}, {120, "2h"}, {90, "1h 30m"}, {135, "2h 15m"}, {-45, "-45m"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(GTDEffort::formatMinutesDisplay(c.minutes), QLatin1String(c.text));
    }
}

TEST(GTDEffort, RoundTripOfAnEffortProperty)
{
    const auto minutes = GTDEffort::parseToMinutes(QStringLiteral("1:30"));
    ASSERT_TRUE(minutes);
    EXPECT_EQ(GTDEffort::formatMinutesDisplay(*minutes), QStringLiteral("1h 30m"));
}

} // namespace

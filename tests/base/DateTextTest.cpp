/*
 * Checks how DateText writes a day in English and in Danish, in a short form and a long one. The
 * current day is passed in where the year depends on it, so the results do not change with the
 * clock. The language comes from the table active in LanguageManager, which is shared state: each
 * test checks the English texts first, then activates the Danish table and checks again.
 */
#include "base/DateText.h"
#include "base/LanguageManager.h"

#include <gtest/gtest.h>

namespace {

class DateTextTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends a test early, so a Danish table never stays active for the
    // next test, which expects to start in English.
    void TearDown() override { LanguageManager::setActiveTable(StringTable()); }
};

struct DayCase {
    QDate day;
    const char *english;
    const char *danish;
};

TEST_F(DateTextTest, ShowsTheYearOnlyOutsideTheCurrentYearInTheLanguagesForm)
{
    const QDate today(2026, 12, 15);
    // The calendar year decides, not the distance: 2025-12-31 is less than a year before today and
    // still shows its year, while 2026-12-31 lies ahead of today and does not.
    const DayCase cases[] = {
        {QDate(2026, 5, 6), "May 6", "6. maj"},
        {QDate(2026, 12, 31), "Dec 31", "31. dec."},
        {QDate(2027, 5, 6), "May 6, 2027", "6. maj 2027"},
        {QDate(2027, 4, 27), "Apr 27, 2027", "27. apr. 2027"},
        {QDate(2025, 12, 31), "Dec 31, 2025", "31. dec. 2025"},
    };
    for (const DayCase &c : cases)
        EXPECT_EQ(DateText::dayMonth(c.day, today), QString::fromUtf8(c.english)) << c.english;

    QString error;
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"), &error);
    // Must come before the table is dereferenced below, and the error text tells why loading
    // failed.
    ASSERT_TRUE(danish.has_value()) << error.toStdString();
    LanguageManager::setActiveTable(*danish);
    EXPECT_EQ(DateText::locale().language(), QLocale::Danish);
    for (const DayCase &c : cases)
        EXPECT_EQ(DateText::dayMonth(c.day, today), QString::fromUtf8(c.danish)) << c.danish;
}

// One short and one long form of a date per language, which every page
// shows: the short one is the day and month (with the year outside the
// current one), never the numeric forms ("12/22/26", "22.12.2026").
TEST_F(DateTextTest, OneShortAndOneLongFormPerLanguage)
{
    const QDate today(2026, 12, 15);
    const QDate day(2026, 12, 22);
    EXPECT_EQ(DateText::shortDate(day, today), QStringLiteral("Dec 22"));
    // Only 20 days after today, but in the next year, so the year is shown.
    EXPECT_EQ(DateText::shortDate(QDate(2027, 1, 4), today), QStringLiteral("Jan 4, 2027"));
    // The long form takes no current day, because it has the year in any case.
    EXPECT_EQ(DateText::longDate(day), QStringLiteral("Tuesday, December 22, 2026"));
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish.has_value());
    LanguageManager::setActiveTable(*danish);
    EXPECT_EQ(DateText::shortDate(day, today), QStringLiteral("22. dec."));
    EXPECT_EQ(DateText::shortDate(QDate(2027, 1, 4), today), QStringLiteral("4. jan. 2027"));
    EXPECT_EQ(DateText::longDate(day), QStringLiteral("tirsdag den 22. december 2026"));
}

} // namespace

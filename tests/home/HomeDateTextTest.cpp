/*
 * Runs the event and deadline date formatters of the home rows over a table of dates against a
 * fixed "now", so the results do not depend on the day the test is run.
 */
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "home/HomeRowDelegate.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>

namespace HomeDateTextTest {

// One row of the table; both formatters take the date first and "now" second, so either fits in
// `text`.
struct DateCase
{
    const char *what;
    std::function<QString(const QDateTime &, const QDateTime &)> text;
    QDateTime date;
    const char *expected;
};

QDateTime at(int year, int month, int day, int hour = 9)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

} // namespace HomeDateTextTest

using namespace HomeDateTextTest;

// The home rows' dates name the year when it is not the current one, also
// across New Year's Eve; within the year they stay short.
TEST(HomeDateText, ADayInAnotherYearShowsItsYear)
{
    // The active table is shared state; an empty one gives the English texts expected below.
    LanguageManager::setActiveTable(StringTable());
    // Two days before the year ends, 5 January is only six days off yet needs its year, while 31
    // December is still "Tomorrow".
    const QDateTime now = at(2026, 12, 30, 12);
    const DateCase cases[] = {
        {"event next week", HomeRowDelegate::eventDateText, at(2027, 1, 5), "Tue 5/1/27"},
        {"event last year", HomeRowDelegate::eventDateText, at(2025, 12, 1), "Mon 1/12/25"},
        {"event this year", HomeRowDelegate::eventDateText, at(2026, 12, 1), "Tue 1/12"},
        {"event tomorrow", HomeRowDelegate::eventDateText, at(2026, 12, 31), "Tomorrow"},
        {"deadline next year", HomeRowDelegate::taskDateText, at(2027, 1, 5, 0), "Jan 5, 2027"},
        {"deadline this year", HomeRowDelegate::taskDateText, at(2026, 11, 2, 0), "Nov 2"},
    };
    for (const DateCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text(c.date, now).toStdString(), std::string(c.expected));
    }
}

/*
 * Words an item's age in the largest whole unit that fits. Minutes, hours and days come from
 * elapsed seconds, months and years from local calendar dates, and the units are tried from large
 * to small.
 */
#include "clarify/AddedAgoText.h"

#include "base/L.h"

QString AddedAgoText::text(const QDateTime &createdAt, const QDateTime &now)
{
    return L::Home::addedAgo(span(createdAt, now));
}

QString AddedAgoText::span(const QDateTime &createdAt, const QDateTime &now)
{
    const qint64 seconds = createdAt.secsTo(now);
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    // Months and years by the calendar, so 31 January to 28 February is not
    // yet a month.
    const QDate from = createdAt.toLocalTime().date();
    const QDate to = now.toLocalTime().date();
    qint64 months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    if (to.day() < from.day())
        --months;
    // From 1 March 2023 to 29 February 2024 is 365 days but 11 months, so it falls through to
    // months.
    if (days >= 365 && months >= 12) {
        const qint64 years = months / 12;
        return years == 1 ? L::Inbox::ageYear() : L::Inbox::ageYears(years);
    }
    if (days >= 28 && months >= 1)
        return months == 1 ? L::Inbox::ageMonth() : L::Inbox::ageMonths(months);
    if (days >= 7)
        return days < 14 ? L::Inbox::ageWeek() : L::Inbox::ageWeeks(days / 7);
    if (days >= 1)
        return days == 1 ? L::Inbox::ageDay() : L::Inbox::ageDays(days);
    if (hours >= 1)
        return hours == 1 ? L::Inbox::ageHour() : L::Inbox::ageHours(hours);
    if (minutes >= 1)
        return minutes == 1 ? L::Inbox::ageMinute() : L::Inbox::ageMinutes(minutes);
    // A future createdAt gives a negative or zero count in each unit, so it fails the tests above
    // and ends here.
    return L::Inbox::ageUnderAMinute();
}

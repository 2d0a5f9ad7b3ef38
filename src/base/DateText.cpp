/*
 * Writes dates in the interface language by combining two sources: day and month patterns from the
 * language table, and names from the locale that locale() picks. longDate() takes its whole form
 * from that locale instead.
 */
#include "base/DateText.h"

#include "base/L.h"

QLocale DateText::locale()
{
    const QLocale language(L::text(QStringLiteral("datetime.locale")));
    const QLocale system = QLocale::system();
    // Just the language is compared, so a British system under an English interface keeps its
    // British locale and with it the regional long date.
    return system.language() == language.language() ? system : language;
}

QString DateText::dayMonth(const QDate &day, const QDate &today)
{
    // The calendar year decides, not the distance: on 31 December the next day is already shown
    // with its year.
    const bool sameYear = day.year() == today.year();
    return locale().toString(day, L::text(sameYear ? QStringLiteral("datetime.dayMonth")
                                                   : QStringLiteral("datetime.dayMonthYear")));
}

QString DateText::shortDate(const QDate &day, const QDate &today)
{
    return dayMonth(day, today);
}

QString DateText::longDate(const QDate &day)
{
    return locale().toString(day, QLocale::LongFormat);
}

QString DateText::dateFormat()
{
    // The bare pattern is returned, unfilled, and it includes the year whatever the date.
    return L::text(QStringLiteral("datetime.dayMonthYear"));
}

#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// Dates as the interface language writes them: its month names and order
// ("May 6" in English, "6. maj" in Danish), with the year added whenever the
// day is not in the current year.
class DateText
{
public:
    // The locale of the interface language: the system's own when it is in
    // that language, else the language's standard one.
    static QLocale locale();
    // Day and month, plus the year when `day` falls outside `today`'s year.
    static QString dayMonth(const QDate &day, const QDate &today = QDate::currentDate());
    // The one short form every page shows a date in: dayMonth().
    static QString shortDate(const QDate &day, const QDate &today = QDate::currentDate());
    // The one long form (a page's heading): weekday, day, month name and
    // year, as the language writes them.
    static QString longDate(const QDate &day);
    // The language's format of a whole date (day, month name and year), for
    // date fields.
    static QString dateFormat();
};

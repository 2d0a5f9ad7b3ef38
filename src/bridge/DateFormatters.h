#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The date texts the bridge reads and writes. Every date it writes is
// "yyyy-MM-ddTHH:mm:ssZ" in UTC; the readers accept the whole text or nothing.
class DateFormatters
{
public:
    static QString iso8601(const QDateTime &dateTime);

    // Internet date-time: date, "T", time with whole seconds, then "Z" or a
    // numeric offset "+HH:MM".
    static std::optional<QDateTime> parseIso8601(const QString &text);

    // The reminders' reader: ISO 8601, then "yyyy-MM-ddTHH:mm:ss" local,
    // then "yyyy-MM-dd" at local midnight, then "yyyy-MM-dd HH:mm" local.
    static std::optional<QDateTime> parse(const QString &text);

    // The calendar's reader: ISO 8601, then "yyyy-MM-dd" at local midnight,
    // then "yyyy-MM-dd HH:mm" local. A "T" without a zone is not read.
    static std::optional<QDateTime> parseCalendarDate(const QString &text);

    // The wall-clock time a local text of the calendar's reader names
    // ("yyyy-MM-dd", "yyyy-MM-dd HH:mm"), as a UTC date-time, even where the
    // clock skips it; nothing for a text with its own zone or another form.
    static std::optional<QDateTime> calendarWallClock(const QString &text);

private:
    // "yyyy-MM-dd", the separator, then the time in `timeFormat`.
    static bool splitLocal(const QString &text, QChar separator, const QString &timeFormat, QDate *date, QTime *time);
    // "yyyy-MM-dd": the first instant of that local day.
    static std::optional<QDateTime> parseDay(const QString &text);
    // "yyyy-MM-dd", the separator, then the time in `timeFormat`, local.
    static std::optional<QDateTime> parseLocal(const QString &text, QChar separator, const QString &timeFormat);
};

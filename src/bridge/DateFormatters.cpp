/*
 * Reads and writes the date texts the bridge exchanges. The parsers accept a few strict forms: a
 * date and time with a UTC offset, a local date and time, and a bare day; text in no accepted form
 * gives nullopt. The parse functions return instants, while calendarWallClock keeps the clock
 * reading without any zone conversion.
 */
#include "bridge/DateFormatters.h"

#include "bridge/IcsZone.h"
#include "bridge/LocalDay.h"

#include <QRegularExpression>
#include <QTimeZone>

QString DateFormatters::iso8601(const QDateTime &dateTime)
{
    // Fractions of a second are dropped, as the format has no place for them.
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> DateFormatters::parseIso8601(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (match.captured(7) != QLatin1String("Z")) {
        const int hours = match.captured(9).toInt();
        const int minutes = match.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: "-03:30" gives -12600 seconds, so
        // 09:00:00-03:30 is 12:30:00Z.
        offset = (hours * 3600 + minutes * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

std::optional<QDateTime> DateFormatters::parseLocal(const QString &text, QChar separator, const QString &timeFormat)
{
    // The date and the time are read apart, so that a local time the clock
    // skips is read as the calendar files' times are (with the offset before
    // the gap) rather than refused.
    QDate date;
    QTime time;
    if (!splitLocal(text, separator, timeFormat, &date, &time))
        return std::nullopt;
    return IcsZone::floating()->toInstant(date, time);
}

bool DateFormatters::splitLocal(const QString &text, QChar separator, const QString &timeFormat, QDate *date,
                                QTime *time)
{
    // The date fills characters 0 to 9, the separator is at 10 and the time starts at 11. The
    // outputs may be written even when the result is false, so callers test it before using them.
    if (text.size() < 11 || text.at(10) != separator)
        return false;
    *date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    *time = QTime::fromString(text.mid(11), timeFormat);
    return date->isValid() && time->isValid();
}

std::optional<QDateTime> DateFormatters::calendarWallClock(const QString &text)
{
    // Text with an offset names an instant, not a bare clock reading, so it is turned away here.
    if (parseIso8601(text))
        return std::nullopt;
    if (const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); day.isValid())
        return QDateTime(day, QTime(0, 0), Qt::UTC);
    QDate date;
    QTime time;
    if (!splitLocal(text, QLatin1Char(' '), QStringLiteral("HH:mm"), &date, &time))
        return std::nullopt;
    // UTC only carries the digits: "2024-05-17 09:30" comes back as 09:30 whatever the local zone,
    // so the result must not be used as an instant.
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QDateTime> DateFormatters::parseDay(const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return LocalDay::start(date);
}

std::optional<QDateTime> DateFormatters::parse(const QString &text)
{
    if (auto date = parseIso8601(text))
        return date;
    if (auto date = parseLocal(text, QLatin1Char('T'), QStringLiteral("HH:mm:ss")))
        return date;
    if (auto date = parseDay(text))
        return date;
    return parseLocal(text, QLatin1Char(' '), QStringLiteral("HH:mm"));
}

std::optional<QDateTime> DateFormatters::parseCalendarDate(const QString &text)
{
    // Unlike parse(), this takes no "T" form without an offset: "2024-05-17T09:30:00" gives
    // nullopt.
    if (auto date = parseIso8601(text))
        return date;
    if (auto date = parseDay(text))
        return date;
    return parseLocal(text, QLatin1Char(' '), QStringLiteral("HH:mm"));
}

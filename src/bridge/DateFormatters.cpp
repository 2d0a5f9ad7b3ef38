#include "bridge/DateFormatters.h"

#include "bridge/LocalDay.h"

#include <QRegularExpression>
#include <QTimeZone>

QString DateFormatters::iso8601(const QDateTime &dateTime)
{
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
        offset = (hours * 3600 + minutes * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

std::optional<QDateTime> DateFormatters::parseLocal(const QString &text, const QString &format)
{
    const QDateTime dateTime = QDateTime::fromString(text, format);
    if (!dateTime.isValid())
        return std::nullopt;
    return QDateTime(dateTime.date(), dateTime.time(), Qt::LocalTime);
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
    if (auto date = parseLocal(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")))
        return date;
    if (auto date = parseDay(text))
        return date;
    return parseLocal(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

std::optional<QDateTime> DateFormatters::parseCalendarDate(const QString &text)
{
    if (auto date = parseIso8601(text))
        return date;
    if (auto date = parseDay(text))
        return date;
    return parseLocal(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

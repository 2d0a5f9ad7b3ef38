/*
 * Turns date texts of reply objects into moments, by three rules of differing strictness. The
 * overloads taking an object fetch the text through ReplyReader and then follow the same rule as
 * those taking a text. The lenient and iso rules rest on SafeDateParser, which ignores a zone
 * offset and rolls impossible dates over, while the internet rule applies the offset and refuses
 * such dates. So "2025-03-14T09:30:00+01:00" is 09:30 UTC under iso but 08:30 UTC under internet.
 */
#include "data/ReplyDates.h"

#include "data/SafeDateParser.h"
#include "platform/ReplyReader.h"

#include <QRegularExpression>

std::optional<QDateTime> ReplyDates::lenient(const QJsonObject &object, const QString &key)
{
    return lenient(ReplyReader::optionalText(object, key));
}

// The form of the text picks the parser, and with it the time zone: "2024-03-05" becomes midnight
// UTC, but "<2024-03-05 Tue>" local midnight. "2024-03-05 14:30" is neither bare nor joined by a
// T, so it is read as local time too.
std::optional<QDateTime> ReplyDates::lenient(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // ISO date-times and bare dates go to the ISO parser. Org timestamps
    // ("<2024-03-05 Tue 14:30>") would match its date-only pattern too and
    // lose their local time of day, so they go to the org parser first.
    static const QRegularExpression isoDateTime(
        QStringLiteral(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2})"));
    // Anchored, unlike the pattern above, so a date with anything after it is left to the org
    // parser.
    static const QRegularExpression bareDateForm(QStringLiteral(R"(^[0-9]{4}-[0-9]{2}-[0-9]{2}$)"));
    const bool bareDate = bareDateForm.match(text->trimmed()).hasMatch();
    if (bareDate || isoDateTime.match(*text).hasMatch()) {
        if (auto date = SafeDateParser::shared().parse(text))
            return date;
    }
    if (auto date = parseOrgDate(text))
        return date;
    return SafeDateParser::shared().parse(text);
}

std::optional<QDateTime> ReplyDates::iso(const QJsonObject &object, const QString &key)
{
    return SafeDateParser::shared().parse(ReplyReader::optionalText(object, key));
}

std::optional<QDateTime> ReplyDates::iso(const std::optional<QString> &text)
{
    return SafeDateParser::shared().parse(text);
}

std::optional<QDateTime> ReplyDates::internet(const QJsonObject &object, const QString &key)
{
    return internet(ReplyReader::optionalText(object, key));
}

std::optional<QDateTime> ReplyDates::internet(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return parseInternetDateTime(*text);
}

std::optional<QDateTime> ReplyDates::parseInternetDateTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(Z|[+-][0-9]{2}:[0-9]{2})$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern only checks digits; QDate and QTime refuse values such as February 30 or
    // 24:00:00.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = match.captured(7);
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // The offset is how far the written time is ahead of UTC, so it is subtracted: 09:30 at +01:00
    // is 3600 seconds, giving 08:30 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

// The two lengths admitted are 19 characters of date and time plus either "Z" or a six-character
// offset. This check must come first, since the fixed positions read below rely on it.
std::optional<QDateTime> ReplyDates::parseInternetDateTime(QByteArrayView text)
{
    // yyyy-MM-ddTHH:mm:ss then Z or +HH:mm / -HH:mm.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    // Gives -1 when a character is not a digit, so a sign or space inside a number is refused.
    // With at most four digits the value cannot overflow.
    auto digits = [&text](qsizetype at, qsizetype count) -> int {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char c = text.at(i);
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (text.at(4) != '-' || text.at(7) != '-' || text.at(10) != 'T' || text.at(13) != ':' || text.at(16) != ':')
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text.at(19) != 'Z')
            return std::nullopt;
    } else {
        const char sign = text.at(19);
        if ((sign != '+' && sign != '-') || text.at(22) != ':')
            return std::nullopt;
        const int hours = digits(20, 2), minutes = digits(23, 2);
        if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (sign == '-' ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

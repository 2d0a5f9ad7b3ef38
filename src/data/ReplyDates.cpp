#include "data/ReplyDates.h"

#include "data/SafeDateParser.h"
#include "platform/ReplyReader.h"

#include <QRegularExpression>

std::optional<QDateTime> ReplyDates::lenient(const QJsonObject &object, const QString &key)
{
    const std::optional<QString> text = ReplyReader::optionalText(object, key);
    if (!text)
        return std::nullopt;
    // ISO date-times and bare dates go to the ISO parser. Org timestamps
    // ("<2024-03-05 Tue 14:30>") would match its date-only pattern too and
    // lose their local time of day, so they go to the org parser first.
    static const QRegularExpression isoDateTime(
        QStringLiteral(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2})"));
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

std::optional<QDateTime> ReplyDates::internet(const QJsonObject &object, const QString &key)
{
    const std::optional<QString> text = ReplyReader::optionalText(object, key);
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
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

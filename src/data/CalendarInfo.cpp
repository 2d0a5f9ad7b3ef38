/*
 * Converts a calendar from a bridge row, to and from its stored form, and to a drawing colour. The
 * two JSON forms spell the flags differently (is_default in a bridge row, isDefault when stored),
 * so each reader fits only its own form.
 */
#include "data/CalendarInfo.h"

#include "platform/ReplyReader.h"

CalendarInfo CalendarInfo::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    CalendarInfo c;
    c.id = R::text(row, QStringLiteral("id"));
    c.title = R::text(row, QStringLiteral("title"));
    c.color = R::text(row, QStringLiteral("color"), QStringLiteral("#808080"));
    c.isDefault = R::boolean(row, QStringLiteral("is_default"));
    c.isSubscribed = R::boolean(row, QStringLiteral("is_subscribed"));
    return c;
}

QJsonObject CalendarInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("color"), color},
                       {QStringLiteral("isDefault"), isDefault},
                       {QStringLiteral("isSubscribed"), isSubscribed}};
}

std::optional<CalendarInfo> CalendarInfo::fromStoredJson(const QJsonObject &o)
{
    using R = ReplyReader;
    const auto id = R::optionalText(o, QStringLiteral("id"));
    const auto title = R::optionalText(o, QStringLiteral("title"));
    const auto color = R::optionalText(o, QStringLiteral("color"));
    const auto isDefault = R::optionalBoolean(o, QStringLiteral("isDefault"));
    const auto isSubscribed = R::optionalBoolean(o, QStringLiteral("isSubscribed"));
    if (!id || !title || !color || !isDefault || !isSubscribed)
        return std::nullopt;
    // Filled by position: the first three members are all texts, so a swapped order would still
    // compile.
    return CalendarInfo{*id, *title, *color, *isDefault, *isSubscribed};
}

// For example, "#1e90ff" gives 0x1E90FF. "#abc" leaves three characters after stripping and gives
// nothing, and so does "#80808g", whose last character toUInt refuses.
std::optional<quint32> CalendarInfo::viewColorRgb() const
{
    QString hex = color;
    while (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    while (hex.endsWith(QLatin1Char('#')))
        hex.chop(1);
    if (hex.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

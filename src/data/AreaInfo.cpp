/*
 * Turns one area entry of the configuration into an AreaInfo, leaving the project count, delegate,
 * mail folders and unread count at their initial values.
 */
#include "data/AreaInfo.h"

#include "platform/ReplyReader.h"

#include <QJsonArray>

namespace {

// The members of an array when every one is a string; empty otherwise.
QStringList areaStringList(const QJsonObject &entry, const QString &key)
{
    const QJsonValue value = entry.value(key);
    if (!value.isArray())
        return {};
    QStringList list;
    for (const QJsonValue &member : value.toArray()) {
        // One member of another type discards the strings already gathered: ["a", 3] gives an
        // empty list, not ["a"].
        if (!member.isString())
            return {};
        list.append(member.toString());
    }
    return list;
}

} // namespace

AreaInfo AreaInfo::fromConfigEntry(const QJsonObject &entry)
{
    using R = ReplyReader;
    AreaInfo area;
    area.id = R::text(entry, QStringLiteral("id"));
    // The id must be read before this line, since it is the fallback for the name.
    area.name = R::text(entry, QStringLiteral("name"), area.id);
    area.description = R::text(entry, QStringLiteral("description"));
    area.icon = R::text(entry, QStringLiteral("icon"), QStringLiteral("📁"));
    area.color = R::text(entry, QStringLiteral("color"), QStringLiteral("#888888"));
    area.sortOrder = R::integer(entry, QStringLiteral("sort_order"), 999);
    area.isFocus = R::boolean(entry, QStringLiteral("focus"), false);
    area.calendars = areaStringList(entry, QStringLiteral("calendars"));
    return area;
}

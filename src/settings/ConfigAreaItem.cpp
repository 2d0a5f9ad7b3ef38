#include "settings/ConfigAreaItem.h"

#include "settings/ConfigJson.h"

ConfigAreaItem ConfigAreaItem::fromJson(const QJsonObject &object)
{
    using namespace ConfigJson;
    ConfigAreaItem item;
    item.id = text(object, QStringLiteral("id"));
    item.name = text(object, QStringLiteral("name"));
    item.icon = text(object, QStringLiteral("icon"), defaultIcon());
    item.color = text(object, QStringLiteral("color"));
    item.dir = text(object, QStringLiteral("dir"));
    item.sortOrder = integer(object, QStringLiteral("sort_order"), 0);
    item.calendars = textListOrEmpty(object, QStringLiteral("calendars"));
    return item;
}

QString ConfigAreaItem::defaultIcon()
{
    // A folder from the colour emoji font Tarsel installs with it, so a new
    // area's icon draws on any desktop (a Nerd Font glyph would not).
    return QString::fromUcs4(U"\U0001F4C1", 1);
}

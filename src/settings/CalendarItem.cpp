/*
 * Turns one JSON object into a calendar record with fallbacks for a missing id or colour.
 */
#include "settings/CalendarItem.h"

#include "data/NewRecordId.h"
#include "kit/Color.h"
#include "settings/ConfigJson.h"

CalendarItem CalendarItem::fromJson(const QJsonObject &object)
{
    using namespace ConfigJson;
    CalendarItem item;
    // `enabled` is not read from the object and stays false. A made-up id differs between loads.
    item.id = optionalText(object, QStringLiteral("id")).value_or(NewRecordId::make());
    item.title = text(object, QStringLiteral("title"));
    const QString color = text(object, QStringLiteral("color"));
    item.color = color.isEmpty() ? standardBlue() : Color::fromHex(color);
    return item;
}

QColor CalendarItem::standardBlue()
{
    return QColor(0x00, 0x7A, 0xFF);
}

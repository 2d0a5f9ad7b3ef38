/*
 * Turns a JSON object into a list entry, with a substitute for a missing id, title or colour;
 * enabled is not read from the object and stays false.
 */
#include "settings/ReminderListItem.h"

#include "data/NewRecordId.h"
#include "kit/Color.h"
#include "settings/ConfigJson.h"

ReminderListItem ReminderListItem::fromJson(const QJsonObject &object)
{
    using namespace ConfigJson;
    ReminderListItem item;
    // The substitute id does not derive from the object's content.
    item.id = optionalText(object, QStringLiteral("id")).value_or(NewRecordId::make());
    item.title = optionalText(object, QStringLiteral("title"))
                     .value_or(text(object, QStringLiteral("name")));
    item.count = integer(object, QStringLiteral("count"), 0);
    const QString color = text(object, QStringLiteral("color"));
    item.color = color.isEmpty() ? standardOrange() : Color::fromHex(color);
    return item;
}

QColor ReminderListItem::standardOrange()
{
    return QColor(0xFF, 0x95, 0x00);
}

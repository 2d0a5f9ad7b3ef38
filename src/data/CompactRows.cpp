/*
 * Pairs the field names with the cells of each row by position and builds one object per row.
 */
#include "data/CompactRows.h"

#include <QJsonObject>

std::optional<QJsonArray> CompactRows::objects(const QJsonValue &data)
{
    if (data.isArray())
        return data.toArray();
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue fieldsValue = data.toObject().value(QStringLiteral("fields"));
    const QJsonValue rowsValue = data.toObject().value(QStringLiteral("rows"));
    if (!fieldsValue.isArray() || !rowsValue.isArray())
        return std::nullopt;
    static const QString propertyPrefix = QStringLiteral("properties.");
    const QJsonArray fieldList = fieldsValue.toArray();
    QStringList fields;
    // A name that is not a string becomes an empty one but keeps its place, so the cells after it
    // still match their fields; its own cells are dropped below.
    for (const QJsonValue &field : fieldList)
        fields.append(field.toString());
    QJsonArray objects;
    for (const QJsonValue &rowValue : rowsValue.toArray()) {
        if (!rowValue.isArray())
            return std::nullopt;
        const QJsonArray row = rowValue.toArray();
        QJsonObject object;
        QJsonObject properties;
        bool hasProperties = false;
        // With the fields "id" and "properties.EVERGREEN", the row ["p1","t"] becomes
        // {"id":"p1","properties":{"EVERGREEN":"t"}}. A short row just lacks the later members.
        for (qsizetype i = 0; i < row.size() && i < fields.size(); ++i) {
            const QString &field = fields.at(i);
            if (field.startsWith(propertyPrefix)) {
                hasProperties = true;
                if (!row.at(i).isNull())
                    properties.insert(field.mid(propertyPrefix.size()), row.at(i));
            } else if (!field.isEmpty()) {
                object.insert(field, row.at(i));
            }
        }
        // Inserted even when the property cells were null, which leaves an empty object.
        if (hasProperties)
            object.insert(QStringLiteral("properties"), properties);
        objects.append(object);
    }
    return objects;
}

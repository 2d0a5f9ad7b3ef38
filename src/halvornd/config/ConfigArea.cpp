/*
 * Copies one area record from the JSON configuration into a plain struct, replacing absent or
 * wrongly typed members with empty or zero values instead of reporting an error.
 */
#include "halvornd/config/ConfigArea.h"

#include <QJsonArray>

namespace {

// A missing key or a value that is not an array gives an empty list, and entries that are not
// strings are dropped.
QStringList texts(const QJsonObject &record, const char *key)
{
    QStringList list;
    for (const QJsonValue &value : record.value(QLatin1String(key)).toArray())
        if (value.isString())
            list.append(value.toString());
    return list;
}

} // namespace

ConfigArea ConfigArea::fromRecord(const QJsonObject &record)
{
    ConfigArea area;
    area.id = record.value(QStringLiteral("id")).toString();
    area.name = record.value(QStringLiteral("name")).toString();
    area.dir = record.value(QStringLiteral("dir")).toString();
    area.icon = record.value(QStringLiteral("icon")).toString();
    area.color = record.value(QStringLiteral("color")).toString();
    // Gives 0 when the member is missing or is not a whole number.
    area.sortOrder = record.value(QStringLiteral("sort_order")).toInteger();
    area.focus = record.value(QStringLiteral("focus")).toBool();
    area.description = record.value(QStringLiteral("description")).toString();
    area.calendars = texts(record, "calendars");
    area.responsibilities = texts(record, "responsibilities");
    area.standards = texts(record, "standards");
    area.reviewQuestions = texts(record, "review_questions");
    return area;
}

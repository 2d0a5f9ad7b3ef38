/*
 * Turns one JSON row into an area record, filling in a default for each key the row lacks.
 */
#include "data/GTDAreaModel.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

GTDAreaModel GTDAreaModel::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    GTDAreaModel a;
    // The id is taken from "id", then "area_id"; failing both, a new one is made, because equality
    // and hashing rest on the id alone.
    if (auto id = R::optionalText(o, QStringLiteral("id")))
        a.id = *id;
    else if (auto areaId = R::optionalText(o, QStringLiteral("area_id")))
        a.id = *areaId;
    else
        a.id = NewRecordId::make();
    // "title" is used only when "name" yields no text.
    a.name = R::optionalText(o, QStringLiteral("name")).value_or(R::text(o, QStringLiteral("title")));
    a.icon = R::text(o, QStringLiteral("icon"), QStringLiteral("folder"));
    a.color = R::text(o, QStringLiteral("color"), QStringLiteral("purple"));
    a.sortOrder = R::integer(o, QStringLiteral("sort_order"), 0);
    a.projectCount = R::integer(o, QStringLiteral("project_count"), 0);
    a.taskCount = R::integer(o, QStringLiteral("task_count"), 0);
    a.focusProjectCount = R::integer(o, QStringLiteral("focus_project_count"), 0);
    a.path = R::text(o, QStringLiteral("path"));
    return a;
}

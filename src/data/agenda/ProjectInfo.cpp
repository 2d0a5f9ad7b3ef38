/*
 * Builds a project summary from one JSON row, refusing a row without a title and filling the other
 * fields with fallbacks.
 */
#include "data/agenda/ProjectInfo.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

std::optional<ProjectInfo> ProjectInfo::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    const auto title = R::optionalText(row, QStringLiteral("title"));
    if (!title)
        return std::nullopt;
    ProjectInfo p;
    p.title = *title;
    p.id = R::optionalText(row, QStringLiteral("id")).value_or(NewRecordId::make());
    p.area = R::text(row, QStringLiteral("area"));
    p.areaId = R::text(row, QStringLiteral("area_id"));
    p.file = R::text(row, QStringLiteral("file"));
    p.line = R::integer(row, QStringLiteral("line"), 1);
    return p;
}

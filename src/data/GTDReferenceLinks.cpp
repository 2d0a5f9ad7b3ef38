/*
 * Reads a reference's area, project and task ids from whichever object GTDReferenceModel::fromJson
 * passes: the nested "links" or the whole reference.
 */
#include "data/GTDReferenceLinks.h"

#include "platform/ReplyReader.h"

GTDReferenceLinks GTDReferenceLinks::fromJson(const QJsonObject &object)
{
    GTDReferenceLinks links;
    links.areaId = ReplyReader::text(object, QStringLiteral("area_id"));
    links.projectId = ReplyReader::text(object, QStringLiteral("project_id"));
    links.taskIds = ReplyReader::texts(object, QStringLiteral("task_ids"));
    return links;
}

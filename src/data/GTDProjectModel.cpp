/*
 * Turns one halvornd project object into a GTDProjectModel and derives from it what screens show.
 * fromJson fills the record, falling back to a second key or a default where a field is missing.
 * displayTitle and rowData then read only the stored fields, so neither goes back to halvornd.
 */
#include "data/GTDProjectModel.h"

#include "data/NewRecordId.h"
#include "data/ProjectItem.h"
#include "data/ReplyDates.h"
#include "data/ReplyFocus.h"
#include "platform/ReplyReader.h"

GTDProjectModel GTDProjectModel::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    const QJsonObject properties = R::object(o, QStringLiteral("properties"));

    GTDProjectModel p;
    // "id" wins over "task_id"; with neither, the id is made here and matches nothing in
    // halvornd's reply. Equality and hashing use this id alone.
    if (auto id = R::optionalText(o, QStringLiteral("id")))
        p.id = *id;
    else if (auto taskId = R::optionalText(o, QStringLiteral("task_id")))
        p.id = *taskId;
    else
        p.id = NewRecordId::make();
    p.title = R::text(o, QStringLiteral("title"));
    p.areaId = R::optionalText(o, QStringLiteral("area_id"))
                   .value_or(R::text(o, QStringLiteral("area")));
    p.areaName = R::optionalText(o, QStringLiteral("area_name"));
    p.file = R::text(o, QStringLiteral("file"));
    p.line = R::integer(o, QStringLiteral("line"), 1);
    p.isFocus = ReplyFocus::isFocus(o);
    p.outcome = R::optionalText(o, QStringLiteral("outcome"));
    p.description = R::optionalText(o, QStringLiteral("description"));
    p.links = R::optionalText(o, QStringLiteral("links"));
    // The LINKS property counts only when the object itself has no "links" text.
    if (!p.links)
        p.links = R::optionalText(properties, QStringLiteral("LINKS"));
    p.taskCount = R::integer(o, QStringLiteral("task_count"), 0);
    p.completedCount = R::integer(o, QStringLiteral("completed_count"), 0);
    p.nextAction = R::optionalText(o, QStringLiteral("next_action"));
    p.state = R::text(o, QStringLiteral("state"), QStringLiteral("PROJECT"));
    p.deadline = ReplyDates::lenient(o, QStringLiteral("deadline"));
    return p;
}

QString GTDProjectModel::displayTitle() const
{
    return ProjectItem::withoutCookies(title);
}

GTDProjectRowDataProtocol GTDProjectModel::rowData() const
{
    // Filled by position, so the order must follow the fields of GTDProjectRowDataProtocol:
    // swapping the two counts would still compile. The title goes out with its cookies.
    return GTDProjectRowDataProtocol{id,   title,   areaId,    areaName,       file,
                                     line, isFocus, taskCount, completedCount, 0};
}

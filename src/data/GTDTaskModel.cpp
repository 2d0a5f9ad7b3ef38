#include "data/GTDTaskModel.h"

#include "data/NewRecordId.h"
#include "data/ReplyDates.h"
#include "data/ReplyFocus.h"
#include "platform/ReplyReader.h"

GTDTaskModel GTDTaskModel::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    const auto idText = R::optionalText(o, QStringLiteral("id"));
    const auto taskIdText = R::optionalText(o, QStringLiteral("task_id"));
    const QJsonObject properties = R::object(o, QStringLiteral("properties"));

    GTDTaskModel t;
    t.id = idText ? *idText : taskIdText ? *taskIdText : NewRecordId::make();
    t.taskId = taskIdText ? *taskIdText : idText.value_or(QString());
    t.title = R::text(o, QStringLiteral("title"));
    t.state = R::text(o, QStringLiteral("state"), QStringLiteral("TODO"));
    t.areaId = R::optionalText(o, QStringLiteral("area_id"))
                   .value_or(R::text(o, QStringLiteral("area")));
    t.areaName = R::optionalText(o, QStringLiteral("area_name"));
    t.projectId = R::text(o, QStringLiteral("project_id"));
    t.projectName = R::optionalText(o, QStringLiteral("project_name"));
    t.file = R::text(o, QStringLiteral("file"));
    t.line = R::integer(o, QStringLiteral("line"), 1);
    t.isFocus = ReplyFocus::isFocus(o);
    t.tags = R::texts(o, QStringLiteral("tags"));
    t.waitingFor = R::optionalText(o, QStringLiteral("waiting_for"));
    t.outcome = R::optionalText(o, QStringLiteral("outcome"));
    t.description = R::optionalText(o, QStringLiteral("description"));
    t.body = R::optionalText(o, QStringLiteral("body"));
    t.links = R::optionalText(o, QStringLiteral("links"));
    if (!t.links)
        t.links = R::optionalText(properties, QStringLiteral("LINKS"));
    t.effort = R::optionalText(properties, QStringLiteral("Effort"));
    if (!t.effort)
        t.effort = R::optionalText(properties, QStringLiteral("EFFORT"));
    t.scheduled = ReplyDates::lenient(o, QStringLiteral("scheduled"));
    t.deadline = ReplyDates::lenient(o, QStringLiteral("deadline"));
    t.createdAt = ReplyDates::iso(o, QStringLiteral("created_at"));
    t.completedAt = ReplyDates::lenient(o, R::optionalText(o, QStringLiteral("completed_at"))
                                               ? QStringLiteral("completed_at")
                                               : QStringLiteral("closed"));
    if (o.value(QStringLiteral("recurring")).isBool())
        t.isRecurring = o.value(QStringLiteral("recurring")).toBool();
    else
        t.isRecurring = properties.contains(QStringLiteral("RECUR"));
    return t;
}

GTDTaskRowDataProtocol GTDTaskModel::rowData() const
{
    return GTDTaskRowDataProtocol{id,     title,    state,     isFocus,     deadline,    file,
                                  line,   areaId,   projectId, projectName, areaName,    isRecurring};
}

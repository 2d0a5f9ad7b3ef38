#include "data/TaskItem.h"

#include "data/NewRecordId.h"
#include "data/ReplyDates.h"
#include "platform/ReplyReader.h"

TaskItem TaskItem::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    const QJsonValue propertiesValue = o.value(QStringLiteral("properties"));
    const bool hasProperties = propertiesValue.isObject();
    const QJsonObject properties = propertiesValue.toObject();

    TaskItem t;
    const auto taskId = R::optionalText(o, QStringLiteral("task_id"));
    t.id = taskId ? *taskId : NewRecordId::make();
    t.taskId = taskId.value_or(QString());
    t.title = R::text(o, QStringLiteral("title"));
    t.description = R::text(o, QStringLiteral("description"));
    t.links = R::text(o, QStringLiteral("links"));
    if (t.links.isEmpty() && hasProperties)
        t.links = R::text(properties, QStringLiteral("LINKS"));
    t.state = R::text(o, QStringLiteral("state"), QStringLiteral("TODO"));
    t.file = R::text(o, QStringLiteral("file"));
    t.line = R::integer(o, QStringLiteral("line"), 0);
    t.project = R::text(o, QStringLiteral("project"));
    t.area = R::text(o, QStringLiteral("area"));
    t.areaId = R::text(o, QStringLiteral("area_id"));
    t.tags = R::texts(o, QStringLiteral("tags"));
    t.projectId = R::text(o, QStringLiteral("project_id"));
    if (t.projectId.isEmpty() && hasProperties)
        t.projectId = R::text(properties, QStringLiteral("PROJECT"));
    t.isFocus = R::text(properties, QStringLiteral("FOCUS")).toLower() == QLatin1String("t");
    t.isDone = R::boolean(o, QStringLiteral("is_done"), t.state == QLatin1String("DONE") || t.state == QLatin1String("CANCELLED"));
    t.scheduled = ReplyDates::internet(o, QStringLiteral("scheduled"));
    t.deadline = ReplyDates::internet(o, QStringLiteral("deadline"));
    t.createdAt = ReplyDates::internet(o, QStringLiteral("created_at"));
    t.updatedAt = ReplyDates::internet(o, QStringLiteral("updated_at"));
    t.closedAt = ReplyDates::internet(o, QStringLiteral("closed"));
    return t;
}

GTDTaskRowDataProtocol TaskItem::rowData() const
{
    GTDTaskRowDataProtocol row;
    row.id = id;
    row.title = title;
    row.state = state;
    row.isFocus = isFocus;
    row.deadline = deadline;
    row.file = file;
    row.line = line;
    row.areaId = areaId;
    row.projectId = projectId;
    if (!project.isEmpty())
        row.projectName = project;
    if (!area.isEmpty())
        row.areaName = area;
    row.isRecurring = false;
    return row;
}

KanbanTask TaskItem::kanbanTask() const
{
    KanbanTask card;
    card.id = id;
    card.taskId = taskId;
    card.title = title;
    card.state = state;
    card.project = project;
    card.projectId = projectId;
    card.area = area;
    card.areaId = areaId;
    card.scheduled = scheduled;
    card.deadline = deadline;
    card.isFocus = isFocus;
    card.file = file;
    card.line = line;
    return card;
}

#include "data/TaskRow.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

TaskRow TaskRow::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    const auto text = [&o](const char *key) { return R::optionalText(o, QLatin1String(key)); };
    TaskRow r;
    r.taskId = text("task_id");
    r.id = text("id");
    r.title = text("title");
    r.description = text("description");
    r.links = text("links");
    r.state = text("state");
    r.file = text("file");
    r.line = R::optionalInteger(o, QStringLiteral("line"));
    r.project = text("project");
    r.projectId = text("project_id");
    r.projectName = text("project_name");
    r.area = text("area");
    r.areaId = text("area_id");
    r.areaName = text("area_name");
    r.waitingFor = text("waiting_for");
    r.outcome = text("outcome");
    r.body = text("body");
    r.tags = R::texts(o, QStringLiteral("tags"));
    r.properties = R::optionalObject(o, QStringLiteral("properties"));
    r.scheduled = text("scheduled");
    r.deadline = text("deadline");
    r.createdAt = text("created_at");
    r.updatedAt = text("updated_at");
    r.closed = text("closed");
    r.completedAt = text("completed_at");
    r.archivedAt = text("archived_at");
    r.scheduledHasTime = R::optionalBoolean(o, QStringLiteral("scheduled_has_time"));
    r.deadlineHasTime = R::optionalBoolean(o, QStringLiteral("deadline_has_time"));
    r.isDone = R::optionalBoolean(o, QStringLiteral("is_done"));
    r.focus = text("focus");
    r.isFocus = R::optionalBoolean(o, QStringLiteral("is_focus"));
    r.recurring = R::optionalBoolean(o, QStringLiteral("recurring"));
    return r;
}

QString TaskRow::taskIdOrNew() const
{
    return taskId ? *taskId : NewRecordId::make();
}

QString TaskRow::projectReference() const
{
    if (projectId && !projectId->isEmpty())
        return *projectId;
    return property(QStringLiteral("PROJECT")).value_or(QString());
}

std::optional<QString> TaskRow::effort() const
{
    if (auto value = property(QStringLiteral("Effort")))
        return value;
    return property(QStringLiteral("EFFORT"));
}

std::optional<QString> TaskRow::property(const QString &key) const
{
    if (!properties)
        return std::nullopt;
    return ReplyReader::optionalText(*properties, key);
}

bool TaskRow::propertyFlag(const QString &key) const
{
    const auto value = property(key);
    return value && value->toLower() == QLatin1String("t");
}

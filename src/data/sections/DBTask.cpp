#include "data/sections/DBTask.h"

#include "data/MemberCount.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <string>

namespace {

SQLite::Column column(const SQLite::Statement &row, const char *name)
{
    return row.getColumn(name);   // throws for a column the row does not have
}

QString requiredText(const SQLite::Statement &row, const char *name)
{
    const SQLite::Column value = column(row, name);
    if (value.isNull())
        throw SQLite::Exception(std::string("required column is NULL: ") + name);
    return QString::fromUtf8(value.getText());
}

qint64 requiredInteger(const SQLite::Statement &row, const char *name)
{
    const SQLite::Column value = column(row, name);
    if (value.isNull())
        throw SQLite::Exception(std::string("required column is NULL: ") + name);
    return value.getInt64();
}

std::optional<QString> optionalText(const SQLite::Statement &row, const char *name)
{
    const SQLite::Column value = column(row, name);
    if (value.isNull())
        return std::nullopt;
    return QString::fromUtf8(value.getText());
}

QJsonValue jsonValue(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

DBTask DBTask::fromRow(const SQLite::Statement &row)
{
    // Every column below and the tags, which the caller fills.
    static_assert(MemberCount::of<DBTask>() == 26, "a new member of DBTask: read its column here");
    DBTask task;
    task.taskId = requiredText(row, "task_id");
    task.id = optionalText(row, "id");
    task.state = requiredText(row, "state");
    task.title = requiredText(row, "title");
    task.body = optionalText(row, "body");
    task.file = requiredText(row, "file");
    task.line = requiredInteger(row, "line");
    task.level = requiredInteger(row, "level");
    task.project = optionalText(row, "project");
    task.area = optionalText(row, "area");
    task.projectId = optionalText(row, "project_id");
    task.areaId = optionalText(row, "area_id");
    task.parentTaskId = optionalText(row, "parent_task_id");
    task.scheduled = optionalText(row, "scheduled");
    task.deadline = optionalText(row, "deadline");
    task.createdAt = optionalText(row, "created_at");
    task.updatedAt = optionalText(row, "updated_at");
    task.closedAt = optionalText(row, "closed_at");
    task.reviewedAt = optionalText(row, "reviewed_at");
    task.archivedAt = optionalText(row, "archived_at");
    task.addedToProjectAt = optionalText(row, "added_to_project_at");
    task.indexedAt = optionalText(row, "indexed_at");
    task.recurring = requiredInteger(row, "recurring");
    task.frequency = optionalText(row, "frequency");
    task.properties = optionalText(row, "properties");
    return task;
}

QJsonObject DBTask::toJson() const
{
    return QJsonObject{
        {QStringLiteral("task_id"), taskId},
        {QStringLiteral("id"), jsonValue(id)},
        {QStringLiteral("state"), state},
        {QStringLiteral("title"), title},
        {QStringLiteral("body"), jsonValue(body)},
        {QStringLiteral("file"), file},
        {QStringLiteral("line"), line},
        {QStringLiteral("level"), level},
        {QStringLiteral("project"), jsonValue(project)},
        {QStringLiteral("area"), jsonValue(area)},
        {QStringLiteral("project_id"), jsonValue(projectId)},
        {QStringLiteral("area_id"), jsonValue(areaId)},
        {QStringLiteral("parent_task_id"), jsonValue(parentTaskId)},
        {QStringLiteral("scheduled"), jsonValue(scheduled)},
        {QStringLiteral("deadline"), jsonValue(deadline)},
        {QStringLiteral("created_at"), jsonValue(createdAt)},
        {QStringLiteral("updated_at"), jsonValue(updatedAt)},
        {QStringLiteral("closed_at"), jsonValue(closedAt)},
        {QStringLiteral("reviewed_at"), jsonValue(reviewedAt)},
        {QStringLiteral("archived_at"), jsonValue(archivedAt)},
        {QStringLiteral("added_to_project_at"), jsonValue(addedToProjectAt)},
        {QStringLiteral("indexed_at"), jsonValue(indexedAt)},
        {QStringLiteral("recurring"), recurring},
        {QStringLiteral("frequency"), jsonValue(frequency)},
        {QStringLiteral("properties"), jsonValue(properties)},
    };
}

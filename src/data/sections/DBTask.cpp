/*
 * Maps a row of the task index to a DBTask, and a DBTask to JSON. A statement's row first becomes
 * a TaskRow through IndexRowReader, so both fromRow overloads end in one mapping, which insists on
 * the required columns and copies the others as optionals. The tags stay empty here and are not
 * part of the JSON.
 */
#include "data/sections/DBTask.h"

#include "data/MemberCount.h"
#include "data/TaskRow.h"
#include "data/sections/IndexRowReader.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <string>

namespace {

// The first argument carries the value, the second only serves to name the column in the error, so
// both must refer to the same member. Throwing SQLite's own exception type lets a caller handle a
// NULL like any other statement error.
template<typename T>
T required(const std::optional<T> &member, std::optional<T> TaskRow::*field)
{
    if (!member)
        throw SQLite::Exception(std::string("required column is NULL: ") + TaskRow::columnOf(field));
    return *member;
}

// Absent text becomes null, so the key stays in the object; empty text remains an empty string.
QJsonValue jsonValue(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

DBTask DBTask::fromRow(const SQLite::Statement &row)
{
    return fromRow(IndexRowReader::read(row));
}

DBTask DBTask::fromRow(const TaskRow &row)
{
    // Every column below and the tags, which the caller fills.
    static_assert(MemberCount::of<DBTask>() == 26, "a new member of DBTask: read its column here");
    // The 25 columns and the tags make up the 26 members, and a change on either side stops the
    // build here. These checks do not reach toJson, where a new column must be added by hand.
    static_assert(TaskRow::columnCount() == 25, "a new column of TaskRow: decide whether DBTask carries it");
    using R = TaskRow;
    DBTask task;
    task.taskId = required(row.taskId, &R::taskId);
    task.id = row.id;
    task.state = required(row.state, &R::state);
    task.title = required(row.title, &R::title);
    task.body = row.body;
    task.file = required(row.file, &R::file);
    task.line = required(row.line, &R::line);
    task.level = required(row.level, &R::level);
    task.project = row.project;
    task.area = row.area;
    task.projectId = row.projectId;
    task.areaId = row.areaId;
    task.parentTaskId = row.parentTaskId;
    task.scheduled = row.scheduled;
    task.deadline = row.deadline;
    task.createdAt = row.createdAt;
    task.updatedAt = row.updatedAt;
    task.closedAt = row.closedAt;
    task.reviewedAt = row.reviewedAt;
    task.archivedAt = row.archivedAt;
    task.addedToProjectAt = row.addedToProjectAt;
    task.indexedAt = row.indexedAt;
    // The value is reduced to 0 or 1, and toJson sends it as that number, not as a boolean.
    task.recurring = required(row.recurring, &R::recurring) ? 1 : 0;
    task.frequency = row.frequency;
    task.properties = row.propertiesText;
    return task;
}

QJsonObject DBTask::toJson() const
{
    // QJsonObject sorts its keys, so the order of this list does not show in the output.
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

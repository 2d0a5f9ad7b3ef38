/*
 * Gathers what the task editor needs from a series of requests and turns each reply into typed
 * values. load() sends the requests and hands every reply to one of the small parsers, which work
 * on their argument alone and skip entries of the wrong JSON type. Nothing stops the series early,
 * so the form can still be filled with whatever did arrive.
 */
#include "clarify/TaskEditorData.h"

#include "data/BridgeClient.h"
#include "data/HalvornClient.h"

#include <QJsonArray>

namespace {

QJsonArray editorArray(const std::optional<QJsonValue> &data)
{
    // A failed request and a reply that is not an array both become an empty array, so the parsers
    // need no case for failure.
    return data && data->isArray() ? data->toArray() : QJsonArray();
}

} // namespace

std::optional<QJsonObject> TaskEditorData::findTaskRow(const QJsonValue &tasksData, const QString &taskId)
{
    for (const QJsonValue &row : tasksData.toArray()) {
        // The id has to be a JSON string; a number with the same digits does not match. A row that
        // is no object gives an undefined id here.
        const QJsonValue id = row.toObject().value(QStringLiteral("task_id"));
        if (row.isObject() && id.isString() && id.toString() == taskId)
            return row.toObject();
    }
    return std::nullopt;
}

std::optional<QString> TaskEditorData::effortOf(const QJsonObject &properties)
{
    // The order matters when both spellings are present: "Effort" wins, even when its text is
    // empty.
    for (const QString &key : {QStringLiteral("Effort"), QStringLiteral("EFFORT")}) {
        const QJsonValue value = properties.value(key);
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

QList<UniversalAreaOption> TaskEditorData::areasFrom(const QJsonValue &configData)
{
    QList<UniversalAreaOption> areas;
    for (const QJsonValue &entry : configData.toObject().value(QStringLiteral("areas")).toArray()) {
        if (entry.isObject())
            areas.append(UniversalAreaOption::fromJson(entry.toObject()));
    }
    return areas;
}

QList<UniversalProjectOption> TaskEditorData::projectsFrom(const QJsonValue &projectsData)
{
    QList<UniversalProjectOption> projects;
    for (const QJsonValue &row : projectsData.toArray()) {
        if (row.isObject())
            projects.append(UniversalProjectOption::fromJson(row.toObject()));
    }
    return projects;
}

QList<CalendarInfo> TaskEditorData::calendarsFrom(const std::optional<QJsonObject> &bridgeReply)
{
    QList<CalendarInfo> calendars;
    if (!bridgeReply)
        return calendars;
    // A missing "data" or "calendars" turns into an empty object or array on the way, so the loop
    // simply has nothing to go over.
    const QJsonValue list = bridgeReply->value(QStringLiteral("data")).toObject().value(QStringLiteral("calendars"));
    for (const QJsonValue &row : list.toArray()) {
        if (row.isObject())
            calendars.append(CalendarInfo::fromJson(row.toObject()));
    }
    return calendars;
}

QStringList TaskEditorData::tagsFrom(const QJsonValue &tagsData)
{
    QStringList tags;
    for (const QJsonValue &tag : tagsData.toArray()) {
        if (tag.isString())
            tags.append(tag.toString());
    }
    // The default sort is case-sensitive, so "Work" comes before "home".
    tags.sort();
    return tags;
}

TaskEditorData TaskEditorData::load(const QString &taskId)
{
    TaskEditorData data;
    const auto tasks = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"));
    if (tasks) {
        // When the task is not found, task and effort stay unset while the lists below are still
        // loaded.
        if (const auto row = findTaskRow(*tasks, taskId)) {
            data.task = UniversalTaskItem::fromJson(*row);
            data.effort = effortOf(data.task->properties);
        }
    }
    if (const auto config = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get")))
        data.areas = areasFrom(*config);
    data.projects = projectsFrom(editorArray(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects"))));
    data.calendars = calendarsFrom(BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("calendars")));
    data.tags = tagsFrom(editorArray(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tags"))));
    return data;
}

/*
 * Builds task, project and area records from halvornd's replies. Project and area rows come
 * through the read cache, while project tasks are filtered from the shared task list. The inbox
 * asks halvornd directly first and filters that same list only as a fallback.
 */
#include "data/GTDReads.h"

#include "data/CachedHalvornClient.h"
#include "data/HalvornClient.h"
#include "data/ReplyShapes.h"
#include "data/SharedTaskItems.h"

#include <QJsonArray>
#include <QJsonObject>

QList<TaskItem> GTDReads::listTasks(bool)
{
    // Always current: the shared list asks halvornd which files changed.
    return SharedTaskItems::load().value_or(QList<TaskItem>());
}

QList<ProjectOption> GTDReads::listProjects(bool forceRefresh)
{
    QList<ProjectOption> options;
    // No rows at all and an empty list both give an empty result, so callers can't tell them
    // apart. forceRefresh is handed to the cache.
    const auto rows = CachedHalvornClient::projectSummaries(forceRefresh);
    if (!rows)
        return options;
    for (const QJsonValue &row : *rows)
        options.append(ProjectOption::fromJson(row.toObject()));
    return options;
}

QList<AreaOption> GTDReads::listAreas(bool forceRefresh)
{
    QList<AreaOption> options;
    const auto rows = CachedHalvornClient::configAreas(forceRefresh);
    if (!rows)
        return options;
    for (const QJsonValue &row : *rows)
        options.append(AreaOption::fromJson(row.toObject()));
    return options;
}

QList<TaskItem> GTDReads::getProjectTasks(const QString &projectId, bool forceRefresh)
{
    QList<TaskItem> items;
    for (const TaskItem &task : listTasks(forceRefresh)) {
        if (task.projectId == projectId && task.state != QLatin1String("PROJECT"))
            items.append(task);
    }
    return items;
}

QList<TaskItem> GTDReads::getInboxTasks(bool forceRefresh)
{
    // halvornd's own inbox list; when it yields nothing, the task list
    // filtered to the inbox file.
    QList<TaskItem> items;
    const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("inbox_tasks"));
    // A reply that passes this check is final, even with no rows; the task list is read only when
    // the reply is missing or has another shape.
    if (data && ReplyShapes::isListOfObjects(*data)) {
        for (const QJsonValue &row : data->toArray())
            items.append(TaskItem::fromJson(row.toObject()));
        return items;
    }
    for (const TaskItem &task : listTasks(forceRefresh)) {
        // The match needs the leading slash: "/home/me/GTD/Inbox.org" passes, a bare
        // "GTD/Inbox.org" does not.
        if (task.file.endsWith(QLatin1String("/GTD/Inbox.org")))
            items.append(task);
    }
    return items;
}

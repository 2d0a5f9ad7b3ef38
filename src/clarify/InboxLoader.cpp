/*
 * Fetches areas, projects and inbox tasks in one synchronous pass and returns them as one value.
 * Both task queries go through the same reply check, so a malformed answer counts as no answer,
 * and the second query and the root lookup run only once the first has failed. A fallback that
 * filters down to an empty list is still a result, distinct from nothing, which the list view
 * treats as a failed load.
 */
#include "clarify/InboxLoader.h"

#include "data/GTDReads.h"
#include "data/HalvornClient.h"
#include "data/ReplyShapes.h"
#include "data/sections/GTDRootLocator.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

InboxLoader::Result InboxLoader::load()
{
    Result result;
    result.areas = GTDReads::listAreas(false);
    result.projects = GTDReads::listProjects(false);
    result.tasks = loadInboxTasks();
    return result;
}

std::optional<QList<TaskItem>> InboxLoader::tasksFromReply(const std::optional<QJsonValue> &data)
{
    if (!data || !ReplyShapes::isListOfObjects(*data))
        return std::nullopt;
    QList<TaskItem> tasks;
    const QJsonArray rows = data->toArray();
    tasks.reserve(rows.size());
    for (const QJsonValue &row : rows)
        tasks.append(TaskItem::fromJson(row.toObject()));
    return tasks;
}

QList<TaskItem> InboxLoader::openInboxTasks(const QList<TaskItem> &tasks, const QString &inboxFile)
{
    // Both paths are cleaned, so /g//Inbox.org matches /g/Inbox.org; only the text is compared, so
    // symbolic links are not resolved.
    const QString wanted = QDir::cleanPath(inboxFile);
    QList<TaskItem> kept;
    for (const TaskItem &task : tasks) {
        if (task.file.isEmpty() || QDir::cleanPath(task.file) != wanted)
            continue;
        if (task.state == QLatin1String("DONE") || task.state == QLatin1String("CANCELLED")
            || task.state == QLatin1String("PROJECT"))
            continue;
        kept.append(task);
    }
    return kept;
}

QString InboxLoader::inboxFile(const QString &gtdRoot)
{
    // A root ending in a slash doubles it here, and cleanPath folds the pair.
    return QDir::cleanPath(gtdRoot + QStringLiteral("/Inbox.org"));
}

QString InboxLoader::gtdRoot()
{
    return GTDRootLocator::configured().value_or(GTDRootLocator::fallback());
}

std::optional<QList<TaskItem>> InboxLoader::loadInboxTasks()
{
    if (const auto inbox = tasksFromReply(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("inbox_tasks"))))
        return *inbox;
    const auto all = tasksFromReply(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks")));
    if (!all)
        return std::nullopt;
    return openInboxTasks(*all, inboxFile(gtdRoot()));
}

#pragma once

#include "data/AreaOption.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// What the inbox page loads: the configured areas and the projects (for the
// clarify sheet) and the unprocessed inbox tasks. Everything here waits on
// halvornd, so it runs on a worker thread.
class InboxLoader
{
public:
    struct Result
    {
        QList<AreaOption> areas;
        QList<ProjectOption> projects;
        // Nothing when halvornd gave no inbox list.
        std::optional<QList<TaskItem>> tasks;
    };

    // The three loads, one after the other.
    static Result load();

    // halvornd's own inbox list ("inbox_tasks"); when that request fails or
    // answers with anything but a list of objects, every task ("tasks")
    // filtered to the open tasks of the configured root's Inbox.org; nothing
    // when neither request gave a list.
    static std::optional<QList<TaskItem>> loadInboxTasks();

    // The tasks of a reply, in reply order; nothing unless the data is a list
    // of objects.
    static std::optional<QList<TaskItem>> tasksFromReply(const std::optional<QJsonValue> &data);
    // The fallback's filter: tasks whose file is `inboxFile` and whose state
    // is none of DONE, CANCELLED and PROJECT, in the given order.
    static QList<TaskItem> openInboxTasks(const QList<TaskItem> &tasks, const QString &inboxFile);
    // Inbox.org under a GTD root.
    static QString inboxFile(const QString &gtdRoot);
    // halvornd's configured GTD root; ~/Documents/GTD only when halvornd does
    // not answer.
    static QString gtdRoot();
};

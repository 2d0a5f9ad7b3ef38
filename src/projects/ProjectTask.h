#pragma once

#include "data/GTDTaskRowDataProtocol.h"
#include "data/KanbanTask.h"
#include "data/TaskRow.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// One task of the open project, as the detail view's tabs and the project
// board show it. Built from a row of halvornd's task list; the completion
// time comes from the entry's CLOSED stamp, so the timeline can tell a task
// finished late from one finished on time.
struct ProjectTask {
    QString id;
    QString taskId;
    QString title;
    QString state;
    bool isFocus = false;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;
    std::optional<QDateTime> completedAt;
    QString file;
    qint64 line = 0;
    QString areaId;
    QString projectId;
    // The entry's property drawer (WAITING_FOR among others).
    QMap<QString, QString> properties;

    static ProjectTask fromRow(const QJsonObject &row);
    static ProjectTask fromRow(const TaskRow &row);
    KanbanTask kanbanTask() const;
    // What a shared task row reads: its own fields, no project (the empty
    // text), no project or area name, and never recurring.
    GTDTaskRowDataProtocol rowData() const;

    bool operator==(const ProjectTask &other) const = default;
};

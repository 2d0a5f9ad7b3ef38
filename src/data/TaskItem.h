#pragma once

#include "data/GTDTaskRowDataProtocol.h"
#include "data/KanbanTask.h"
#include "data/TaskRow.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The task record of every task list, built from one row of halvornd's
// "tasks" reply. Building never fails. Dates are taken only in the internet
// date-time form with a zone; records are equal, and hash alike, by id.
struct TaskItem {
    QString id;
    QString taskId;
    QString title;
    QString description;
    QString links;
    QString state = QStringLiteral("TODO");
    QString file;
    qint64 line = 0;
    QString project;
    QString projectId;
    QString area;
    QString areaId;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;
    std::optional<QDateTime> createdAt;
    // When halvornd first saw the entry's current text, and its CLOSED stamp.
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> closedAt;
    bool isFocus = false;
    // The keyword is one of the done kind: DONE, CANCELLED or a done keyword
    // the user's files configure (halvornd's is_done).
    bool isDone = false;
    QStringList tags;

    static TaskItem fromJson(const QJsonObject &row);
    static TaskItem fromRow(const TaskRow &row);
    GTDTaskRowDataProtocol rowData() const;
    KanbanTask kanbanTask() const;

    bool operator==(const TaskItem &other) const { return id == other.id; }
};

// Every member may be moved in memory as it is (Qt's shared types and plain
// values), so lists of records grow by moving bytes, not by copying records.
Q_DECLARE_TYPEINFO(TaskItem, Q_RELOCATABLE_TYPE);

inline size_t qHash(const TaskItem &task, size_t seed = 0)
{
    return qHash(task.id, seed);
}

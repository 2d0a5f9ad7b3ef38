#pragma once

#include "data/GTDTaskRowDataProtocol.h"
#include "data/TaskRow.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A task built from one halvornd task object. Building never fails: a
// missing or mistyped member gives its default. Records are equal, and hash
// alike, exactly when their ids are equal.
struct GTDTaskModel {
    QString id;
    QString taskId;
    QString title;
    QString state = QStringLiteral("TODO");
    QString areaId;
    std::optional<QString> areaName;
    QString projectId;
    std::optional<QString> projectName;
    QString file;
    qint64 line = 1;
    bool isFocus = false;
    QStringList tags;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;
    std::optional<QString> waitingFor;
    std::optional<QString> outcome;
    std::optional<QString> description;
    std::optional<QString> links;
    std::optional<QString> body;
    std::optional<QString> effort;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> completedAt;
    bool isRecurring = false;

    static GTDTaskModel fromJson(const QJsonObject &object);
    static GTDTaskModel fromRow(const TaskRow &row);
    GTDTaskRowDataProtocol rowData() const;

    bool operator==(const GTDTaskModel &other) const { return id == other.id; }
};

inline size_t qHash(const GTDTaskModel &task, size_t seed = 0)
{
    return qHash(task.id, seed);
}

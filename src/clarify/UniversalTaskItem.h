#pragma once

#include "data/TaskRow.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The task editor's record of one task, built from one row of halvornd's
// "gtd"/"tasks" reply. A member counts only when it has the expected type.
// Dates are the exact instants of the row (halvornd writes them in UTC);
// localDay()/localTime() give the calendar day and the time of day the user
// sees, in the current time zone.
struct UniversalTaskItem {
    QString id;
    QString taskId;
    QString title;
    QString description;
    QString state = QStringLiteral("TODO");
    QString waitingFor;
    QString file;
    qint64 line = 0;
    QString projectId;
    QString areaId;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;
    bool scheduledHasTime = false;
    bool deadlineHasTime = false;
    bool isFocus = false;
    QStringList tags;
    QJsonObject properties;

    static UniversalTaskItem fromJson(const QJsonObject &row);
    static UniversalTaskItem fromRow(const TaskRow &row);

    // The local calendar day of a date of the task.
    static QDate localDay(const QDateTime &instant);
    // The local time of day of a date that carries one; none for a date
    // without a time.
    static std::optional<QTime> localTime(const std::optional<QDateTime> &instant, bool hasTime);
};

#pragma once

#include "areas/DashboardRow.h"
#include "data/GTDTaskRowDataProtocol.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

struct TaskMenuData;

// One task of an area's dashboard, read from one row of halvornd's task list.
struct DashboardTask {
    QString id;
    QString title;
    QString state = QStringLiteral("TODO");
    QString file;
    qint64 line = 1;
    QString areaId;
    std::optional<QDateTime> scheduled;
    std::optional<QDateTime> deadline;
    std::optional<QString> effort;

    // "task_id" (a fresh id when missing), "title" as given, "state" (TODO
    // when missing), "file", "line", "area_id", the two dates and the
    // "Effort" (else "EFFORT") property.
    static DashboardTask fromRow(const QJsonObject &row);
    static DashboardTask fromRow(const DashboardRow &row);
    // A date-time with a zone, else the day of the first ten characters
    // (local midnight); nothing for a missing, empty or unreadable text.
    static std::optional<QDateTime> parseDate(const QJsonValue &value);
    // What the task context menu shows and sends for this task: its id,
    // title, state, area and place; no lists to move it to.
    TaskMenuData menuData() const;
    // What a shared task row reads: its own fields, never in focus, no
    // project (the empty text), no project or area name, never recurring.
    GTDTaskRowDataProtocol rowData() const;

    bool operator==(const DashboardTask &) const = default;
};

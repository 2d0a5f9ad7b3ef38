/*
 * Turns a dashboard row into a task, and a task into the records for a shared task row and a task
 * menu. A JSON row is first read into a DashboardRow, so both inputs follow the same rules. Member
 * counts are checked at compile time, so a member added to a record stops the build until its
 * conversion here is looked at.
 */
#include "areas/DashboardTask.h"

#include "data/MemberCount.h"
#include "kit/TaskMenuData.h"

#include <QUuid>

std::optional<QDateTime> DashboardTask::parseDate(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QString text = value.toString();
    QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
    if (stamp.isValid() && stamp.timeSpec() != Qt::LocalTime)
        return stamp;
    // Only the first ten characters count, so "2024-05-03 14:30" becomes the local start of that
    // day and its time is dropped.
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return day.startOfDay();
    return std::nullopt;
}

DashboardTask DashboardTask::fromRow(const QJsonObject &row)
{
    return fromRow(DashboardRow::fromJson(row));
}

// A row without an id gets a new random one on each call, so reading it twice gives tasks with
// different ids.
DashboardTask DashboardTask::fromRow(const DashboardRow &row)
{
    static_assert(MemberCount::of<DashboardTask>() == 9, "a new member of DashboardTask: fill it here");
    DashboardTask task;
    // A fresh id only for a row without one (made for every row, it cost more
    // than reading the row).
    task.id = row.taskId ? *row.taskId : QUuid::createUuid().toString(QUuid::WithoutBraces);
    task.title = row.title;
    task.state = row.state.value_or(QStringLiteral("TODO"));
    task.file = row.file;
    task.line = row.line;
    task.areaId = row.areaId;
    task.scheduled = row.scheduled ? parseDate(QJsonValue(*row.scheduled)) : std::nullopt;
    task.deadline = row.deadline ? parseDate(QJsonValue(*row.deadline)) : std::nullopt;
    task.effort = row.effort;
    return task;
}

// Seven of the twelve members are filled; the others keep the defaults of their type.
GTDTaskRowDataProtocol DashboardTask::rowData() const
{
    static_assert(MemberCount::of<GTDTaskRowDataProtocol>() == 12,
                  "a new member of GTDTaskRowDataProtocol: fill it here");
    GTDTaskRowDataProtocol row;
    row.id = id;
    row.title = title;
    row.state = state;
    row.deadline = deadline;
    row.file = file;
    row.line = line;
    row.areaId = areaId;
    return row;
}

TaskMenuData DashboardTask::menuData() const
{
    static_assert(MemberCount::of<TaskMenuData>() == 10, "a new member of TaskMenuData: fill it here");
    TaskMenuData data;
    data.id = id;
    data.title = title;
    data.state = state;
    data.areaId = areaId;
    data.file = file;
    data.line = line;
    return data;
}

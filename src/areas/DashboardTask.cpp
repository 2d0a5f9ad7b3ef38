#include "areas/DashboardTask.h"

#include "platform/ReplyReader.h"

#include <QUuid>

std::optional<QDateTime> DashboardTask::parseDate(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QString text = value.toString();
    QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
    if (stamp.isValid() && stamp.timeSpec() != Qt::LocalTime)
        return stamp;
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return day.startOfDay();
    return std::nullopt;
}

DashboardTask DashboardTask::fromRow(const QJsonObject &row)
{
    using R = ReplyReader;
    DashboardTask task;
    // A fresh id only for a row without one (made for every row, it cost more
    // than reading the row).
    const std::optional<QString> id = R::optionalText(row, QStringLiteral("task_id"));
    task.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    task.title = R::text(row, QStringLiteral("title"));
    task.state = R::text(row, QStringLiteral("state"), QStringLiteral("TODO"));
    task.file = R::text(row, QStringLiteral("file"));
    task.line = R::integer(row, QStringLiteral("line"), 1);
    task.areaId = R::text(row, QStringLiteral("area_id"));
    task.scheduled = parseDate(row.value(QStringLiteral("scheduled")));
    task.deadline = parseDate(row.value(QStringLiteral("deadline")));
    const QJsonObject props = R::object(row, QStringLiteral("properties"));
    if (auto effort = R::optionalText(props, QStringLiteral("Effort")))
        task.effort = effort;
    else if (auto upper = R::optionalText(props, QStringLiteral("EFFORT")))
        task.effort = upper;
    return task;
}

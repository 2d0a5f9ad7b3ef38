#include "areas/DashboardRow.h"

#include "platform/ReplyReader.h"

namespace {
bool dashboardRowFlag(const QJsonObject &properties, const QString &key)
{
    const QJsonValue value = properties.value(key);
    return value.isString() && value.toString().toLower() == u"t";
}
} // namespace

DashboardRow DashboardRow::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    DashboardRow r;
    r.taskId = R::optionalText(row, QStringLiteral("task_id"));
    r.title = R::text(row, QStringLiteral("title"));
    r.state = R::optionalText(row, QStringLiteral("state"));
    r.file = R::text(row, QStringLiteral("file"));
    r.line = R::integer(row, QStringLiteral("line"), 1);
    r.areaId = R::text(row, QStringLiteral("area_id"));
    r.area = R::optionalText(row, QStringLiteral("area_id"));
    if (!r.area)
        r.area = R::optionalText(row, QStringLiteral("area"));
    const QJsonObject props = R::object(row, QStringLiteral("properties"));
    if (const auto projectId = R::optionalText(row, QStringLiteral("project_id")))
        r.projectRef = *projectId;
    else
        r.projectRef = R::text(props, QStringLiteral("PROJECT"));
    r.scheduled = R::optionalText(row, QStringLiteral("scheduled"));
    r.deadline = R::optionalText(row, QStringLiteral("deadline"));
    r.completedAt = R::optionalText(row, QStringLiteral("completed_at"));
    r.archivedAt = R::optionalText(row, QStringLiteral("archived_at"));
    r.focus = dashboardRowFlag(props, QStringLiteral("FOCUS"));
    r.evergreen = dashboardRowFlag(props, QStringLiteral("EVERGREEN"));
    r.outcome = R::optionalText(props, QStringLiteral("OUTCOME"));
    r.description = R::optionalText(props, QStringLiteral("DESCRIPTION"));
    r.effort = R::optionalText(props, QStringLiteral("Effort"));
    if (!r.effort)
        r.effort = R::optionalText(props, QStringLiteral("EFFORT"));
    return r;
}

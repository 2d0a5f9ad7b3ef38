#include "areas/DashboardRow.h"

#include "data/MemberCount.h"

DashboardRow DashboardRow::fromJson(const QJsonObject &row)
{
    return fromRow(TaskRow::fromJson(row));
}

DashboardRow DashboardRow::fromRow(const TaskRow &row)
{
    static_assert(MemberCount::of<DashboardRow>() == 17, "a new member of DashboardRow: fill it here");
    // The members of the row this reading was written against: a new one
    // fails here until it is carried or left out on purpose (and the table
    // test of this record says which).
    static_assert(TaskRow::replyMemberCount() == 32, "a new member of TaskRow: decide whether this record carries it");
    DashboardRow r;
    r.taskId = row.taskId;
    r.title = row.title.value_or(QString());
    r.state = row.state;
    r.file = row.file.value_or(QString());
    r.line = row.line.value_or(1);
    r.areaId = row.areaId.value_or(QString());
    r.area = row.areaId ? row.areaId : row.area;
    r.projectRef = row.projectId ? *row.projectId : row.property(QStringLiteral("PROJECT")).value_or(QString());
    r.scheduled = row.scheduled;
    r.deadline = row.deadline;
    r.completedAt = row.completedAt;
    r.archivedAt = row.archivedAt;
    r.focus = row.propertyFlag(QStringLiteral("FOCUS"));
    r.evergreen = row.propertyFlag(QStringLiteral("EVERGREEN"));
    r.outcome = row.property(QStringLiteral("OUTCOME"));
    r.description = row.property(QStringLiteral("DESCRIPTION"));
    r.effort = row.effort();
    return r;
}

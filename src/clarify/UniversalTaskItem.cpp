#include "clarify/UniversalTaskItem.h"

#include "data/MemberCount.h"
#include "data/ReplyDates.h"

namespace {

// Whether a date carries a time of day: halvornd says so in
// "<key>_has_time"; without that flag a date whose local time is not
// midnight does.
bool taskItemHasTime(std::optional<bool> flag, const std::optional<QDateTime> &date)
{
    if (!date)
        return false;
    if (flag)
        return *flag;
    return date->toLocalTime().time() != QTime(0, 0);
}

} // namespace

UniversalTaskItem UniversalTaskItem::fromJson(const QJsonObject &row)
{
    return fromRow(TaskRow::fromJson(row));
}

UniversalTaskItem UniversalTaskItem::fromRow(const TaskRow &row)
{
    static_assert(MemberCount::of<UniversalTaskItem>() == 17, "a new member of UniversalTaskItem: fill it here");
    // The members of the row this reading was written against: a new one
    // fails here until it is carried or left out on purpose (and the table
    // test of this record says which).
    static_assert(TaskRow::replyMemberCount() == 32, "a new member of TaskRow: decide whether this record carries it");
    UniversalTaskItem t;
    t.id = row.taskIdOrNew();
    t.taskId = row.taskId.value_or(QString());
    t.title = row.title.value_or(QString());
    t.description = row.description.value_or(QString());
    t.state = row.state.value_or(QStringLiteral("TODO"));
    t.file = row.file.value_or(QString());
    t.line = row.line.value_or(0);
    t.areaId = row.areaId.value_or(QString());
    t.tags = row.tags;
    t.properties = row.propertyDrawer();
    t.projectId = row.projectReference();
    t.waitingFor = row.property(QStringLiteral("WAITING_FOR")).value_or(QString());
    t.isFocus = row.propertyFlag(QStringLiteral("FOCUS"));
    t.scheduled = ReplyDates::iso(row.scheduled);
    t.deadline = ReplyDates::iso(row.deadline);
    t.scheduledHasTime = taskItemHasTime(row.scheduledHasTime, t.scheduled);
    t.deadlineHasTime = taskItemHasTime(row.deadlineHasTime, t.deadline);
    return t;
}

QDate UniversalTaskItem::localDay(const QDateTime &instant)
{
    return instant.toLocalTime().date();
}

std::optional<QTime> UniversalTaskItem::localTime(const std::optional<QDateTime> &instant, bool hasTime)
{
    if (!instant || !hasTime)
        return std::nullopt;
    const QTime time = instant->toLocalTime().time();
    return QTime(time.hour(), time.minute());
}

#include "clarify/UniversalTaskItem.h"

#include "data/NewRecordId.h"
#include "data/SafeDateParser.h"
#include "platform/ReplyReader.h"

namespace {

std::optional<QDateTime> taskItemDate(const QJsonObject &row, const QString &key)
{
    const auto text = ReplyReader::optionalText(row, key);
    if (!text)
        return std::nullopt;
    return SafeDateParser::shared().parse(*text);
}

// Whether a date carries a time of day: halvornd says so in
// "<key>_has_time"; without that flag a date whose local time is not
// midnight does.
bool taskItemHasTime(const QJsonObject &row, const QString &key, const std::optional<QDateTime> &date)
{
    if (!date)
        return false;
    if (const auto flag = ReplyReader::optionalBoolean(row, key + QStringLiteral("_has_time")))
        return *flag;
    return date->toLocalTime().time() != QTime(0, 0);
}

} // namespace

UniversalTaskItem UniversalTaskItem::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    UniversalTaskItem t;
    const auto taskId = R::optionalText(row, QStringLiteral("task_id"));
    t.id = taskId ? *taskId : NewRecordId::make();
    t.taskId = taskId.value_or(QString());
    t.title = R::text(row, QStringLiteral("title"));
    t.description = R::text(row, QStringLiteral("description"));
    t.state = R::text(row, QStringLiteral("state"), QStringLiteral("TODO"));
    t.file = R::text(row, QStringLiteral("file"));
    t.line = R::integer(row, QStringLiteral("line"));
    t.areaId = R::text(row, QStringLiteral("area_id"));
    t.tags = R::texts(row, QStringLiteral("tags"));
    t.properties = R::object(row, QStringLiteral("properties"));
    t.projectId = R::text(row, QStringLiteral("project_id"));
    if (t.projectId.isEmpty())
        t.projectId = R::text(t.properties, QStringLiteral("PROJECT"));
    t.waitingFor = R::text(t.properties, QStringLiteral("WAITING_FOR"));
    t.isFocus = R::text(t.properties, QStringLiteral("FOCUS")).toLower() == QLatin1String("t");
    t.scheduled = taskItemDate(row, QStringLiteral("scheduled"));
    t.deadline = taskItemDate(row, QStringLiteral("deadline"));
    t.scheduledHasTime = taskItemHasTime(row, QStringLiteral("scheduled"), t.scheduled);
    t.deadlineHasTime = taskItemHasTime(row, QStringLiteral("deadline"), t.deadline);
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

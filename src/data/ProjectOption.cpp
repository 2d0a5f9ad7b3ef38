#include "data/ProjectOption.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

#include <QRegularExpression>

ProjectOption ProjectOption::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    static const QRegularExpression cookie(QStringLiteral(R"(\s*\[\d+/\d+\])"));
    ProjectOption p;
    const auto taskId = R::optionalText(o, QStringLiteral("task_id"));
    p.id = taskId ? *taskId : NewRecordId::make();
    p.taskId = taskId.value_or(QString());
    p.title = R::text(o, QStringLiteral("title")).remove(cookie);
    p.area = R::text(o, QStringLiteral("area"));
    p.areaId = R::optionalText(o, QStringLiteral("area_id")).value_or(p.area);
    return p;
}

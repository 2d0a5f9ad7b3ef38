/*
 * Turns one project row into an option for the editor, making up an id where the row has none.
 */
#include "clarify/UniversalProjectOption.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

#include <QRegularExpression>

UniversalProjectOption UniversalProjectOption::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    static const QRegularExpression progressCookie(QStringLiteral(R"(\s*\[\d+/\d+\])"));
    UniversalProjectOption p;
    const auto taskId = R::optionalText(row, QStringLiteral("task_id"));
    p.id = taskId ? *taskId : NewRecordId::make();
    // "Garden [2/5]" becomes "Garden": the pattern takes the blanks before the cookie too.
    p.title = R::text(row, QStringLiteral("title")).remove(progressCookie);
    if (const auto areaId = R::optionalText(row, QStringLiteral("area_id")))
        p.areaId = *areaId;
    else
        p.areaId = R::text(row, QStringLiteral("area"));
    return p;
}

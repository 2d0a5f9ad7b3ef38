/*
 * Builds a focus project, with its next actions as task items, from one JSON row.
 */
#include "data/agenda/FocusProject.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

#include <QJsonArray>

std::optional<FocusProject> FocusProject::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    const auto title = R::optionalText(row, QStringLiteral("title"));
    if (!title)
        return std::nullopt;
    FocusProject p;
    p.title = *title;
    p.id = R::optionalText(row, QStringLiteral("id")).value_or(NewRecordId::make());
    p.area = R::text(row, QStringLiteral("area"));
    p.file = R::text(row, QStringLiteral("file"));
    p.line = R::integer(row, QStringLiteral("line"), 1);
    // The count is nested, so {"tasks": {"next": 3}} gives 3. It is read from the row and not
    // counted from nextActions, so the two can differ.
    p.nextCount = R::integer(R::object(row, QStringLiteral("tasks")), QStringLiteral("next"));
    const QJsonValue actions = row.value(QStringLiteral("next_actions"));
    if (actions.isArray()) {
        const QJsonArray array = actions.toArray();
        // One element that is not an object leaves nextActions empty, yet the project is still
        // returned.
        bool allObjects = true;
        for (const QJsonValue &v : array)
            allObjects = allObjects && v.isObject();
        if (allObjects)
            for (const QJsonValue &v : array)
                p.nextActions.append(TaskItem::fromJson(v.toObject()));
    }
    return p;
}

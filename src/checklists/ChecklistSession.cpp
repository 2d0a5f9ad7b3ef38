/*
 * Builds a run from halvornd's JSON object through the ChecklistJson readers, one field at a time,
 * and lets SessionItem read each line.
 */
#include "checklists/ChecklistSession.h"

#include "checklists/ChecklistJson.h"

ChecklistSession ChecklistSession::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    ChecklistSession s;
    s.sessionId = text(object, QStringLiteral("session_id"));
    // Derived from sessionId, so that must be read first. Requests about a run send sessionId, not
    // this id.
    s.id = identity(s.sessionId);
    s.checklistId = text(object, QStringLiteral("checklist_id"));
    s.checklistSlug = text(object, QStringLiteral("checklist_slug"));
    s.startedAt = requiredDate(object, QStringLiteral("started_at"));
    s.completedAt = optionalDate(object, QStringLiteral("completed_at"));
    s.progress = number(object, QStringLiteral("progress"));
    s.completedCount = integer(object, QStringLiteral("completed_count"));
    s.totalCount = integer(object, QStringLiteral("total_count"));
    for (const QJsonObject &item : objectList(object, QStringLiteral("items")))
        s.items.append(SessionItem::fromJson(item));
    s.file = text(object, QStringLiteral("file"));
    s.archived = flag(object, QStringLiteral("archived"));
    return s;
}

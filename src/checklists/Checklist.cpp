/*
 * Turns halvornd's JSON for one checklist into a Checklist, passing each item and branch to its
 * own type's fromJson() and keeping their order.
 */
#include "checklists/Checklist.h"

#include "checklists/ChecklistJson.h"
#include "checklists/ChecklistTemplate.h"

Checklist Checklist::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    Checklist c;
    c.checklistId = text(object, QStringLiteral("checklist_id"));
    // Derived from checklistId, so that field has to be read first.
    c.id = identity(c.checklistId);
    c.slug = text(object, QStringLiteral("slug"));
    c.title = text(object, QStringLiteral("title"));
    c.icon = text(object, QStringLiteral("icon"), ChecklistTemplate::defaultIcon());
    c.description = text(object, QStringLiteral("description"));
    for (const QJsonObject &item : objectList(object, QStringLiteral("items")))
        c.items.append(ChecklistItem::fromJson(item));
    for (const QJsonObject &branch : objectList(object, QStringLiteral("branches")))
        c.branches.append(ChecklistBranch::fromJson(branch));
    // Taken from the reply, not counted from the items appended above, so the two can differ.
    c.itemCount = integer(object, QStringLiteral("item_count"));
    c.file = text(object, QStringLiteral("file"));
    return c;
}

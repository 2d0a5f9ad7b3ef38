/*
 * Builds a template from one JSON object of halvornd's list and hashes it over the same nine
 * fields the defaulted equality compares; a new field has to be added by hand to both functions
 * here.
 */
#include "checklists/ChecklistTemplate.h"

#include "checklists/ChecklistJson.h"

#include <QHashFunctions>

QString ChecklistTemplate::defaultIcon()
{
    static const char32_t glyph = 0xF0135;
    // The code point lies above 0xFFFF, so the string holds it as two QChars.
    static const QString icon = QString::fromUcs4(&glyph, 1);
    return icon;
}

ChecklistTemplate ChecklistTemplate::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    ChecklistTemplate t;
    t.checklistId = text(object, QStringLiteral("checklist_id"));
    t.id = identity(t.checklistId);
    t.slug = text(object, QStringLiteral("slug"));
    t.title = text(object, QStringLiteral("title"));
    t.icon = text(object, QStringLiteral("icon"), defaultIcon());
    t.description = text(object, QStringLiteral("description"));
    t.itemCount = integer(object, QStringLiteral("item_count"));
    t.branchCount = integer(object, QStringLiteral("branch_count"));
    t.archived = flag(object, QStringLiteral("archived"));
    return t;
}

size_t qHash(const ChecklistTemplate &t, size_t seed)
{
    return qHashMulti(seed, t.id, t.checklistId, t.slug, t.title, t.icon, t.description, t.itemCount, t.branchCount,
                      t.archived);
}

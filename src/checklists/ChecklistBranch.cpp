/*
 * Reads a checklist branch from JSON and gives it a hash for use in hashed containers.
 */
#include "checklists/ChecklistBranch.h"

#include "checklists/ChecklistJson.h"

#include <QHashFunctions>

ChecklistBranch ChecklistBranch::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    ChecklistBranch b;
    b.id = idOrNew(object);
    b.title = text(object, QStringLiteral("title"));
    b.description = text(object, QStringLiteral("description"));
    b.itemCount = integer(object, QStringLiteral("item_count"));
    b.repeatable = flag(object, QStringLiteral("repeatable"));
    b.suggestedBy = textList(object, QStringLiteral("suggested_by"));
    return b;
}

// Covers the same six fields that the defaulted operator== compares, so equal branches get equal
// hashes.
size_t qHash(const ChecklistBranch &b, size_t seed)
{
    return qHashMulti(seed, b.id, b.title, b.description, b.itemCount, b.repeatable, b.suggestedBy);
}

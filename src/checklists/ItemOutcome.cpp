/*
 * Builds an outcome from JSON and hashes it over the same three fields that equality compares, so
 * equal outcomes hash alike.
 */
#include "checklists/ItemOutcome.h"

#include "checklists/ChecklistJson.h"

#include <QHashFunctions>

ItemOutcome ItemOutcome::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    return ItemOutcome{idOrNew(object), text(object, QStringLiteral("label")),
                       textList(object, QStringLiteral("suggests"))};
}

size_t qHash(const ItemOutcome &o, size_t seed)
{
    return qHashMulti(seed, o.id, o.label, o.suggests);
}

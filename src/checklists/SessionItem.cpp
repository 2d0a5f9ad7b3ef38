/*
 * Reads one session item from JSON and hashes it over the same nine fields that its defaulted
 * operator== compares.
 */
#include "checklists/SessionItem.h"

#include "checklists/ChecklistJson.h"

#include <QHashFunctions>

SessionItem SessionItem::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    SessionItem s;
    s.itemId = text(object, QStringLiteral("item_id"));
    // The id is derived from itemId, not read from a key of its own, so itemId has to be filled
    // first.
    s.id = identity(s.itemId);
    s.title = text(object, QStringLiteral("title"));
    s.level = integer(object, QStringLiteral("level"), 2);
    s.parentId = optionalText(object, QStringLiteral("parent_id"));
    s.completed = flag(object, QStringLiteral("completed"));
    s.completedAt = optionalDate(object, QStringLiteral("completed_at"));
    s.cachedValue = valueText(object, QStringLiteral("cached_value"), false);
    s.outcomeId = optionalText(object, QStringLiteral("outcome_id"));
    return s;
}

size_t qHash(const SessionItem &s, size_t seed)
{
    // An absent text hashes like an empty one; the two collide but still compare unequal.
    return qHashMulti(seed, s.id, s.itemId, s.title, s.level, s.parentId.value_or(QString()), s.completed,
                      s.completedAt ? s.completedAt->toMSecsSinceEpoch() : -1, s.cachedValue.value_or(QString()),
                      s.outcomeId.value_or(QString()));
}

/*
 * Converts checklist items from JSON and hashes them and their queries. typeText() holds the only
 * spelling of each type, and typeFromText() searches through it, so reading and writing cannot
 * drift apart.
 */
#include "checklists/ChecklistItem.h"

#include "checklists/ChecklistJson.h"

#include <QHashFunctions>

QString ChecklistItem::typeText(ItemType type)
{
    switch (type) {
    case ItemType::Dynamic: return QStringLiteral("dynamic");
    case ItemType::Generated: return QStringLiteral("generated");
    // Static leaves the switch and shares the final return, which also serves a value outside the
    // enum.
    case ItemType::Static: break;
    }
    return QStringLiteral("static");
}

std::optional<ChecklistItem::ItemType> ChecklistItem::typeFromText(const QString &text)
{
    // Tries each type in turn: "generated" fails against the first two and matches the third. A
    // new type must be added to this list to be recognised.
    for (ItemType type : {ItemType::Static, ItemType::Dynamic, ItemType::Generated})
        if (typeText(type) == text)
            return type;
    return std::nullopt;
}

ChecklistItem ChecklistItem::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    ChecklistItem item;
    item.id = idOrNew(object);
    item.title = text(object, QStringLiteral("title"));
    item.level = integer(object, QStringLiteral("level"), 2);
    // A missing type reads as "static", and an unknown one, say "other", gives nullopt and becomes
    // Static too, so the item is kept.
    item.type = typeFromText(text(object, QStringLiteral("type"), QStringLiteral("static"))).value_or(ItemType::Static);
    item.checkable = flag(object, QStringLiteral("checkable"), true);
    item.enabled = flag(object, QStringLiteral("enabled"), true);
    item.optional = flag(object, QStringLiteral("optional"), false);
    item.branchId = optionalText(object, QStringLiteral("branch_id"));
    item.parentId = optionalText(object, QStringLiteral("parent_id"));
    const QJsonValue query = object.value(QStringLiteral("query"));
    // A query that is absent, null or not an object leaves item.query untouched.
    if (query.isObject()) {
        const QJsonObject q = query.toObject();
        item.query = ItemQuery{text(q, QStringLiteral("module")), text(q, QStringLiteral("cmd")),
                               text(q, QStringLiteral("field"))};
    }
    item.condition = optionalText(object, QStringLiteral("condition"));
    item.dynamicValue = valueText(object, QStringLiteral("value"), true);
    for (const QJsonObject &outcome : objectList(object, QStringLiteral("outcomes")))
        item.outcomes.append(ItemOutcome::fromJson(outcome));
    return item;
}

// Hashes the id alone, so items that differ only in other fields share a hash.
size_t qHash(const ChecklistItem &item, size_t seed)
{
    return qHash(item.id, seed);
}

size_t qHash(const ChecklistItem::ItemQuery &q, size_t seed)
{
    return qHashMulti(seed, q.module, q.cmd, q.field);
}

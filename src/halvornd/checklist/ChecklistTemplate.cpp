/*
 * Answers lookups on a parsed template and turns it into JSON in two sizes. The short form carries
 * the file's own data and counts; the full form starts from the short one and adds the items and
 * branches. Computed values are not part of the template but are passed in by the caller, keyed by
 * item id.
 */
#include "halvornd/checklist/ChecklistTemplate.h"

#include <QCryptographicHash>

int ChecklistTemplate::itemCount() const
{
    int n = 0;
    for (const Item &i : items)
        if (i.checkable && i.enabled && i.branchId.isEmpty())
            ++n;
    return n;
}

// A linear search in which the first match wins if an id occurs twice. The pointer refers to an
// element of `items`, so it is valid only as long as that list is not changed or destroyed.
const ChecklistTemplate::Item *ChecklistTemplate::item(const QString &id) const
{
    for (const Item &i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

// Null means no such branch; the pointer has the same lifetime limits as the one from item().
const ChecklistTemplate::Branch *ChecklistTemplate::branch(const QString &id) const
{
    for (const Branch &b : branches)
        if (b.id == id)
            return &b;
    return nullptr;
}

QString ChecklistTemplate::typeName(ItemType type)
{
    switch (type) {
    case ItemType::Dynamic:
        return QStringLiteral("dynamic");
    case ItemType::Generated:
        return QStringLiteral("generated");
    // Static leaves the switch and shares the final return, which also gives any value outside the
    // enum a name.
    case ItemType::Static:
        break;
    }
    return QStringLiteral("static");
}

QString ChecklistTemplate::derivedId(const QString &slug)
{
    // The same slug gives the same id on each call, so the id needs no storage, but a renamed slug
    // gives a different one. Sixteen hex digits keep the first 8 of the 20 hash bytes.
    const QByteArray hash = QCryptographicHash::hash(slug.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("c-") + QString::fromLatin1(hash.left(16));
}

QJsonObject ChecklistTemplate::templateJson() const
{
    QJsonObject o{
        {QStringLiteral("checklist_id"), checklistId},
        {QStringLiteral("slug"), slug},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("item_count"), itemCount()},
        {QStringLiteral("branch_count"), int(branches.size())},
        {QStringLiteral("archived"), archived},
        {QStringLiteral("file"), file},
    };
    // Without an icon the key is left out, so the client's default glyph applies.
    if (icon)
        o.insert(QStringLiteral("icon"), *icon);
    return o;
}

QJsonObject ChecklistTemplate::checklistJson(const QHash<QString, QJsonValue> &values) const
{
    QJsonObject o = templateJson();
    QJsonArray itemArray;
    for (const Item &i : items) {
        QJsonObject item{
            {QStringLiteral("id"), i.id},
            {QStringLiteral("title"), i.title},
            {QStringLiteral("level"), i.level},
            {QStringLiteral("type"), typeName(i.type)},
            {QStringLiteral("checkable"), i.checkable},
            {QStringLiteral("enabled"), i.enabled},
            {QStringLiteral("optional"), i.optional},
            {QStringLiteral("outcomes"), i.outcomes},
        };
        // Optional members are left out rather than sent empty, so a client has to test for the
        // key. An item without branch_id lies outside the branches.
        if (!i.branchId.isEmpty())
            item.insert(QStringLiteral("branch_id"), i.branchId);
        if (!i.parentId.isEmpty())
            item.insert(QStringLiteral("parent_id"), i.parentId);
        // value(n) gives an empty string for a position the list does not have, so a query with
        // only module and cmd gets an empty field.
        if (i.query)
            item.insert(QStringLiteral("query"), QJsonObject{{QStringLiteral("module"), i.query->value(0)},
                                                             {QStringLiteral("cmd"), i.query->value(1)},
                                                             {QStringLiteral("field"), i.query->value(2)}});
        if (i.condition)
            item.insert(QStringLiteral("condition"), *i.condition);
        // A missing key means that no value was supplied for this item, which differs from a
        // supplied value of 0 or an empty text.
        if (const auto v = values.constFind(i.id); v != values.constEnd())
            item.insert(QStringLiteral("value"), *v);
        itemArray.append(item);
    }
    QJsonArray branchArray;
    for (const Branch &b : branches)
        branchArray.append(QJsonObject{
            {QStringLiteral("id"), b.id},
            {QStringLiteral("title"), b.title},
            {QStringLiteral("description"), b.description},
            {QStringLiteral("item_count"), b.itemCount},
            {QStringLiteral("repeatable"), b.repeatable},
            {QStringLiteral("suggested_by"), QJsonArray::fromStringList(b.suggestedBy)},
        });
    o.insert(QStringLiteral("items"), itemArray);
    o.insert(QStringLiteral("branches"), branchArray);
    return o;
}

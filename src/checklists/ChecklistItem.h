#pragma once

#include "checklists/ItemOutcome.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One line of a checklist: its nesting level, its kind and flags, the branch
// it belongs to and the choices it offers. Items are the same item when their
// ids are.
struct ChecklistItem {
    enum class ItemType { Static, Dynamic, Generated };

    // Where a dynamic item's value comes from.
    struct ItemQuery {
        QString module;
        QString cmd;
        QString field;
        bool operator==(const ItemQuery &) const = default;
    };

    QString id;
    QString title;
    qint64 level = 2;
    ItemType type = ItemType::Static;
    bool checkable = true;
    bool enabled = true;
    bool optional = false;
    std::optional<QString> branchId;
    std::optional<QString> parentId;
    std::optional<ItemQuery> query;
    std::optional<QString> condition;
    std::optional<QString> dynamicValue;
    QList<ItemOutcome> outcomes;

    // The text form of a kind, and the kind of a text (exact match; none
    // for any other text).
    static QString typeText(ItemType type);
    static std::optional<ItemType> typeFromText(const QString &text);

    static ChecklistItem fromJson(const QJsonObject &object);

    bool operator==(const ChecklistItem &other) const { return id == other.id; }
};

size_t qHash(const ChecklistItem &value, size_t seed = 0);
size_t qHash(const ChecklistItem::ItemQuery &value, size_t seed = 0);

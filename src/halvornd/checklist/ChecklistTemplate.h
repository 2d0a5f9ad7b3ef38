#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One checklist template as read from `Checklists/<slug>.org`: its file
// keywords, its items in file order (headings and checkbox list items) and
// its branches. A plain value; ChecklistParser builds it.
class ChecklistTemplate
{
public:
    enum class ItemType { Static, Dynamic, Generated };

    struct Item
    {
        QString id;
        QString title;
        int level = 1;
        ItemType type = ItemType::Static;
        bool checkable = true;
        bool enabled = true;
        bool optional = false;
        QString branchId;      // empty when the item is not in a branch
        QString parentId;      // empty at the top (or directly under a branch)
        std::optional<QStringList> query; // module, cmd, field
        std::optional<QString> condition;
        QJsonArray outcomes;
        int heading = -1;      // heading index in the file; -1 for a list item
        bool idInFile = false; // the heading carries its own :ID:
    };

    struct Branch
    {
        QString id;
        QString title;
        QString description;
        bool repeatable = false;
        QStringList suggestedBy;
        int itemCount = 0;
        int level = 1;
    };

    QString checklistId;
    bool checklistIdInFile = false;
    QString slug;
    QString title;
    std::optional<QString> icon;
    QString description;
    bool archived = false;
    QString file;
    QList<Item> items;
    QList<Branch> branches;

    // Checkable, enabled items outside branches.
    int itemCount() const;
    const Item *item(const QString &id) const;
    const Branch *branch(const QString &id) const;

    QJsonObject templateJson() const;
    // The full checklist; `values` holds the last computed value of dynamic items.
    QJsonObject checklistJson(const QHash<QString, QJsonValue> &values = {}) const;

    static QString typeName(ItemType type);
    // `c-` + 16 hex digits of SHA-1 over the slug: the id of a template without #+CHECKLIST_ID.
    static QString derivedId(const QString &slug);
};

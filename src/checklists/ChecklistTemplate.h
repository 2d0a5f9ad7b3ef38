#pragma once

#include <QJsonObject>
#include <QString>

// One row of halvornd's template list: a checklist kept under the GTD root's
// Checklists folder, named by its daemon id and its slug.
struct ChecklistTemplate {
    QString id;
    QString checklistId;
    QString slug;
    QString title;
    QString icon;
    QString description;
    qint64 itemCount = 0;
    qint64 branchCount = 0;
    bool archived = false;

    // The glyph shown when a checklist names no icon.
    static QString defaultIcon();
    static ChecklistTemplate fromJson(const QJsonObject &object);

    bool operator==(const ChecklistTemplate &) const = default;
};

size_t qHash(const ChecklistTemplate &value, size_t seed = 0);

#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A named group of checklist items that can be added to a run or a project.
struct ChecklistBranch {
    QString id;
    QString title;
    QString description;
    qint64 itemCount = 0;
    bool repeatable = false;
    QStringList suggestedBy;

    static ChecklistBranch fromJson(const QJsonObject &object);
    bool operator==(const ChecklistBranch &) const = default;
};

size_t qHash(const ChecklistBranch &value, size_t seed = 0);

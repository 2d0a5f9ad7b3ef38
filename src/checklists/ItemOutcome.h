#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A choice a checklist item offers, with what it suggests next.
struct ItemOutcome {
    QString id;
    QString label;
    QStringList suggests;

    static ItemOutcome fromJson(const QJsonObject &object);
    bool operator==(const ItemOutcome &) const = default;
};

size_t qHash(const ItemOutcome &value, size_t seed = 0);

#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One line of a checklist run with its state; itemId names the checklist
// item it runs.
struct SessionItem {
    QString id;
    QString itemId;
    QString title;
    qint64 level = 2;
    std::optional<QString> parentId;
    bool completed = false;
    std::optional<QDateTime> completedAt;
    std::optional<QString> cachedValue;
    std::optional<QString> outcomeId;

    static SessionItem fromJson(const QJsonObject &object);
    bool operator==(const SessionItem &) const = default;
};

size_t qHash(const SessionItem &value, size_t seed = 0);

#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// An area the task editor offers, from one entry of the configuration's
// "areas" list. Areas without a "sort_order" sort last (999).
struct UniversalAreaOption {
    QString id;
    QString name;
    QString icon;
    qint64 sortOrder = 999;

    static UniversalAreaOption fromJson(const QJsonObject &entry);
    // By sortOrder; areas with equal orders keep the configuration's order.
    static QList<UniversalAreaOption> sorted(QList<UniversalAreaOption> areas);
    bool operator==(const UniversalAreaOption &other) const = default;
};

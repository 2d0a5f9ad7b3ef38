#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The area, project and tasks a reference is linked to.
struct GTDReferenceLinks {
    QString areaId;
    QString projectId;
    QStringList taskIds;

    static GTDReferenceLinks fromJson(const QJsonObject &object);
    bool operator==(const GTDReferenceLinks &) const = default;
};

#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// One archived task or project as halvornd lists it. Equal field by field.
struct ArchivedItem {
    QString id; // "task_id", or a fresh id for an entry without one
    QString taskId;
    QString title;
    QString state;
    QString area;
    QString sourceFile;
    QString archiveFile;
    QString archivedAt;
    QString archivedBy;
    QMap<QString, QString> properties;

    // Never fails; a member of the wrong type reads as missing.
    static ArchivedItem fromJson(const QJsonObject &row);
    bool isProject() const { return state == QLatin1String("PROJECT"); }
    bool operator==(const ArchivedItem &) const = default;
};

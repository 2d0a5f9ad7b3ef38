#pragma once

#include <QJsonObject>
#include <QString>

// An area as halvornd's gtd "areas" reply lists it; equal by id.
struct GTDAreaModel {
    QString id;
    QString name;
    QString icon = QStringLiteral("folder");
    QString color = QStringLiteral("purple");
    qint64 sortOrder = 0;
    qint64 projectCount = 0;
    qint64 taskCount = 0;
    qint64 focusProjectCount = 0;
    QString path;

    static GTDAreaModel fromJson(const QJsonObject &object);

    bool operator==(const GTDAreaModel &other) const { return id == other.id; }
};

inline size_t qHash(const GTDAreaModel &area, size_t seed = 0)
{
    return qHash(area.id, seed);
}

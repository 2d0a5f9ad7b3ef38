#pragma once

#include "data/GTDProjectRowDataProtocol.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A project built from one halvornd project object; equal by id.
struct GTDProjectModel {
    QString id;
    QString title;
    QString areaId;
    std::optional<QString> areaName;
    QString file;
    qint64 line = 1;
    bool isFocus = false;
    std::optional<QString> outcome;
    std::optional<QString> description;
    std::optional<QString> links;
    std::optional<QDateTime> deadline;
    qint64 taskCount = 0;
    qint64 completedCount = 0;
    std::optional<QString> nextAction;
    QString state = QStringLiteral("PROJECT");

    static GTDProjectModel fromJson(const QJsonObject &object);
    // The title as screens show it: without its progress cookies ("[2/5]"),
    // as every project title read from halvornd is shown.
    QString displayTitle() const;
    // A project model has no count of next actions: nextCount is 0.
    GTDProjectRowDataProtocol rowData() const;

    bool operator==(const GTDProjectModel &other) const { return id == other.id; }
};

inline size_t qHash(const GTDProjectModel &project, size_t seed = 0)
{
    return qHash(project.id, seed);
}

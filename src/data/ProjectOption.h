#pragma once

#include <QJsonObject>
#include <QString>

// One project to choose from, built from a row of halvornd's "projects"
// reply; its title has its progress cookies ("[2/5]") removed.
struct ProjectOption {
    QString id;
    QString taskId;
    QString title;
    QString area;
    QString areaId;

    static ProjectOption fromJson(const QJsonObject &row);

    bool operator==(const ProjectOption &) const = default;
};

#pragma once

#include "data/TaskItem.h"

#include <QJsonObject>
#include <QList>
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
    // The projects of halvornd's task list (its PROJECT headings, the rows
    // its project list has), in its order.
    static QList<ProjectOption> ofTasks(const QList<TaskItem> &tasks);

    bool operator==(const ProjectOption &) const = default;
};

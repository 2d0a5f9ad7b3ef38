#pragma once

#include <QHash>
#include <QString>

// A project the task context menu offers under "Move to Project". Equal,
// and hashed alike, by id.
struct TaskMenuProject {
    QString id;
    QString title;
    QString areaId;

    bool operator==(const TaskMenuProject &other) const { return id == other.id; }
};

inline size_t qHash(const TaskMenuProject &project, size_t seed = 0)
{
    return qHash(project.id, seed);
}

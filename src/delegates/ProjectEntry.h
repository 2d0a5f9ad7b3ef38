#pragma once

#include <QString>

// One open project (neither done nor cancelled) as the delegates screen
// offers it for assignment. `file` and `line` locate the project's heading
// for "Open in Editor".
struct ProjectEntry {
    QString id;        // the project's task id
    QString title;
    QString areaId;    // empty when the project has no area
    QString file;
    qint64 line = 1;

    bool operator==(const ProjectEntry &other) const = default;
};

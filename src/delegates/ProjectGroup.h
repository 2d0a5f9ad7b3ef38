#pragma once

#include "delegates/ProjectEntry.h"

#include <QList>
#include <QString>

// The projects of one area in the delegate edit sheet, under a heading.
struct ProjectGroup {
    QString key;       // the projects' area id; empty for "No Area"
    QString heading;
    QList<ProjectEntry> projects;
};

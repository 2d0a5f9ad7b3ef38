#pragma once

#include "tasks/TaskRefList.h"

#include <QList>
#include <QString>

#include <array>

// One group of the task list: the tasks of one project ("project:" and its
// id) or of one org file without a project ("file:" and the file's base
// name, "file:Unknown" for neither).
struct TaskGroup {
    QString key;
    QString name;
    QString icon;
    // Records of the loaded list, not copies of them.
    TaskRefList tasks;
    // How many of its tasks are NEXT, TODO, WAITING and SOMEDAY (the
    // header's small counts), worked out with the group.
    std::array<int, 4> openCounts{};

    bool isProject() const { return key.startsWith(QLatin1String("project:")); }
};

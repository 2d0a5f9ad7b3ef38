#pragma once

#include "data/AreaOption.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"

#include <QList>
#include <QString>

// The lists of tasks, projects and areas as records, read from halvornd
// (through the read cache where one is kept) synchronously: call them off the
// main thread. A list halvornd did not give is empty.
class GTDReads
{
public:
    // The shared task list (SharedTaskItems), current whatever the flag.
    static QList<TaskItem> listTasks(bool forceRefresh = false);
    static QList<ProjectOption> listProjects(bool forceRefresh = false);
    static QList<AreaOption> listAreas(bool forceRefresh = false);
    // The project's tasks, the project's own heading left out.
    static QList<TaskItem> getProjectTasks(const QString &projectId, bool forceRefresh = false);
    static QList<TaskItem> getInboxTasks(bool forceRefresh = false);
};

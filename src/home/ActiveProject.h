#pragma once

#include "data/TaskItem.h"
#include "data/agenda/ProjectInfo.h"

#include <QList>

// An active project of the home page with the tasks that make it active.
struct ActiveProject {
    ProjectInfo project;
    QList<TaskItem> tasks;
};

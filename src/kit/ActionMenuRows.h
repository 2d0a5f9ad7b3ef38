#pragma once

#include "data/AreaInfo.h"
#include "data/ProjectItem.h"
#include "data/TaskItem.h"
#include "kit/ActionMenuEntry.h"
#include "kit/AreaMenuCallbacks.h"
#include "kit/InboxMenuCallbacks.h"
#include "kit/ProjectMenuCallbacks.h"
#include "kit/TaskMenuCallbacks.h"

#include <QList>

// The rows of the four action menus, in order. A row with no callback does
// nothing when chosen.
class ActionMenuRows
{
public:
    static QList<ActionMenuEntry> task(const TaskItem &task, const TaskMenuCallbacks &callbacks);
    static QList<ActionMenuEntry> project(const ProjectItem &project, const ProjectMenuCallbacks &callbacks);
    static QList<ActionMenuEntry> area(const AreaInfo &area, const AreaMenuCallbacks &callbacks);
    static QList<ActionMenuEntry> inbox(const TaskItem &task, const InboxMenuCallbacks &callbacks);
};

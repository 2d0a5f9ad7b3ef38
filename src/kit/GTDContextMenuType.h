#pragma once

#include "data/AreaInfo.h"
#include "data/ProjectItem.h"
#include "data/TaskItem.h"

#include <variant>

// What a menu opened at a point is about: a task, a project, an area or an
// inbox item, with its record.
struct GTDContextMenuType {
    struct Task {
        TaskItem task;
    };
    struct Project {
        ProjectItem project;
    };
    struct Area {
        AreaInfo area;
    };
    struct Inbox {
        TaskItem task;
    };

    std::variant<Task, Project, Area, Inbox> payload;
};

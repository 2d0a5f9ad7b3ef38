#pragma once

#include <functional>

// What the rows of an area's action menu call back into the screen that
// opened it.
struct AreaMenuCallbacks {
    std::function<void()> onEdit;
    std::function<void()> onAddProject;
    std::function<void()> onAddTask;
    std::function<void()> onOpenInEditor;
};

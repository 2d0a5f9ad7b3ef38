#pragma once

#include <functional>

// What the rows of a project's action menu call back into the screen that
// opened it.
struct ProjectMenuCallbacks {
    std::function<void()> onEdit;
    std::function<void()> onAddTask;
    std::function<void()> onToggleFocus;
    std::function<void()> onRefile;
    std::function<void()> onArchive;
    std::function<void()> onDelete;
    std::function<void()> onOpenInEditor;
};

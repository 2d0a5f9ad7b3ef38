#pragma once

#include <functional>

// What the task context menu calls back into the row that attached it. An
// entry whose callback is not given is absent from the menu ("Edit Task"
// falls back to the registered task editor, see TaskContextMenu).
struct TaskContextMenuCallbacks {
    std::function<void()> onEdit;
    std::function<void()> onComplete;
    std::function<void()> onBuildProject;
    std::function<void()> onShowScheduler;
    // After every change the menu sends, successful or not, so the row can
    // show the task as halvornd now has it.
    std::function<void()> onRefresh;
};

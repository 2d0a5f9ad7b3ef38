#pragma once

#include <QString>

#include <functional>

// What the rows of a task's action menu call back into the screen that
// opened it.
struct TaskMenuCallbacks {
    std::function<void()> onEdit;
    std::function<void()> onComplete;
    std::function<void(const QString &state)> onChangeState;
    std::function<void()> onSchedule;
    std::function<void()> onDeadline;
    std::function<void()> onRefile;
    std::function<void()> onToggleFocus;
    std::function<void()> onArchive;
    std::function<void()> onDelete;
    std::function<void()> onOpenInEditor;
};

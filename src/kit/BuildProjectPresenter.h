#pragma once

#include "kit/TaskMenuData.h"

#include <functional>

class QDialog;
class QWidget;

// Opens the sheet that turns a task into a project with next actions, for
// the task rows of every screen. The capture screen registers the sheet at
// start-up; until then rows offer no "Build Project from Task".
class BuildProjectPresenter
{
public:
    // Builds the sheet for a task, parented to the given window; `onSave`
    // runs after the project was built.
    using Factory = std::function<QDialog *(const TaskMenuData &task, std::function<void()> onSave, QWidget *parent)>;
    static void setFactory(Factory factory);
    static bool available();

    // The context menu's "Build Project from Task" action for `task`: opens
    // the sheet window-modal on `owner`'s window. Empty when no sheet is
    // registered, which leaves the entry out of the menu.
    static std::function<void()> actionFor(const TaskMenuData &task, QWidget *owner, std::function<void()> onSave);
};

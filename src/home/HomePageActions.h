#pragma once

#include "data/TaskItem.h"

#include <functional>

class QWidget;

// What the home page asks of screens outside it, plugged in by the
// application at start-up: the task editor opened from a task row, and the
// applications behind the Reminders and e-mail squares. A slot left empty
// falls back: a task opens in the text editor at its line, a Reminders
// square opens its list's mirror (else the mirrored lists) and the e-mail square the
// desktop's mail program (TaskActions), and what could not be opened is
// said in a message over `parent`.
class HomePageActions
{
public:
    // Opens the editor of `task` over `parent`; `onSaved` runs after a save.
    using EditTask = std::function<void(QWidget *parent, const TaskItem &task, std::function<void()> onSaved)>;
    using OpenApplication = std::function<void()>;

    static void setEditTask(EditTask editTask);
    static void setOpenReminders(OpenApplication open);
    static void setOpenMail(OpenApplication open);

    static void editTask(QWidget *parent, const TaskItem &task, std::function<void()> onSaved);
    // `list`: the list the square stands for (opened alone when mirrored).
    static void openReminders(QWidget *parent, const QString &list = {});
    static void openMail(QWidget *parent);
};

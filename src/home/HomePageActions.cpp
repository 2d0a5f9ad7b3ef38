#include "home/HomePageActions.h"

#include "data/GTDOps.h"

namespace {
struct HomeActionSlots
{
    HomePageActions::EditTask editTask;
    HomePageActions::OpenApplication openReminders;
    HomePageActions::OpenApplication openMail;
};

HomeActionSlots &actionSlots()
{
    static HomeActionSlots slots;
    return slots;
}
} // namespace

void HomePageActions::setEditTask(EditTask editTask)
{
    actionSlots().editTask = std::move(editTask);
}

void HomePageActions::setOpenReminders(OpenApplication open)
{
    actionSlots().openReminders = std::move(open);
}

void HomePageActions::setOpenMail(OpenApplication open)
{
    actionSlots().openMail = std::move(open);
}

void HomePageActions::editTask(QWidget *parent, const TaskItem &task, std::function<void()> onSaved)
{
    if (actionSlots().editTask) {
        actionSlots().editTask(parent, task, std::move(onSaved));
        return;
    }
    GTDOps::shared().openInEditor(task.file, task.line);
}

void HomePageActions::openReminders()
{
    if (actionSlots().openReminders)
        actionSlots().openReminders();
}

void HomePageActions::openMail()
{
    if (actionSlots().openMail)
        actionSlots().openMail();
}

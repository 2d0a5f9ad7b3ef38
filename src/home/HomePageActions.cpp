/*
 * Sends the home page's requests to callbacks kept in one static set of slots, or to the text
 * editor and TaskActions while a slot is empty. A filled slot takes over the whole request, so the
 * fallback and its failure message are skipped. The slots have no lock, so they are to be set and
 * called on one thread.
 */
#include "home/HomePageActions.h"

#include "base/L.h"
#include "data/GTDOps.h"
#include "kit/sections/TaskActions.h"

#include <QMessageBox>
#include <QPointer>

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
    // The fallback gets only the file and line; onSaved belongs to the slot's editor.
    GTDOps::shared().openInEditor(task.file, task.line);
}

namespace {
// A message that names what could not be opened and what to set up.
void showOpenFailure(QWidget *parent, const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Information, L::App::name(), message, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("homeOpenFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->open();
}
} // namespace

void HomePageActions::openReminders(QWidget *parent, const QString &list)
{
    if (actionSlots().openReminders) {
        actionSlots().openReminders();
        return;
    }
    // The message may come after the parent is gone: the guard is then null and the box opens
    // without a parent.
    QPointer<QWidget> guard(parent);
    TaskActions::openReminders(parent, [guard](const QString &message) { showOpenFailure(guard, message); }, list);
}

void HomePageActions::openMail(QWidget *parent)
{
    if (actionSlots().openMail) {
        actionSlots().openMail();
        return;
    }
    TaskActions::openMail([parent](const QString &message) { showOpenFailure(parent, message); });
}

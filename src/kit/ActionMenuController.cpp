/*
 * Holds the state of the action menu and announces changes through changed(). Each show function
 * stores the record and its callbacks first and signals last, so a listener such as
 * ActionMenuOverlay reads the new content.
 */
#include "kit/ActionMenuController.h"

ActionMenuController &ActionMenuController::shared()
{
    static ActionMenuController *instance = new ActionMenuController;
    return *instance;
}

ActionMenuController::ActionMenuController(QObject *parent)
    : QObject(parent)
{
}

void ActionMenuController::showTaskMenu(const TaskItem &task, const TaskMenuCallbacks &callbacks)
{
    m_currentTask = task;
    m_taskCallbacks = callbacks;
    show(MenuType::task);
}

void ActionMenuController::showProjectMenu(const ProjectItem &project, const ProjectMenuCallbacks &callbacks)
{
    m_currentProject = project;
    m_projectCallbacks = callbacks;
    show(MenuType::project);
}

void ActionMenuController::showAreaMenu(const AreaInfo &area, const AreaMenuCallbacks &callbacks)
{
    m_currentArea = area;
    m_areaCallbacks = callbacks;
    show(MenuType::area);
}

void ActionMenuController::showInboxMenu(const TaskItem &task, const InboxMenuCallbacks &callbacks)
{
    // Shares m_currentTask with the task menu, so menuType() tells which callbacks belong to it.
    m_currentTask = task;
    m_inboxCallbacks = callbacks;
    show(MenuType::inbox);
}

void ActionMenuController::dismiss()
{
    setShowing(false);
}

void ActionMenuController::setShowing(bool showing)
{
    // Signals only on a real change. The flag is set before the signal, so a listener that calls
    // back with the same value ends here.
    if (showing == m_isShowing)
        return;
    m_isShowing = showing;
    Q_EMIT changed();
}

// Signals even if a menu is already up, since its content may have changed.
void ActionMenuController::show(MenuType type)
{
    m_menuType = type;
    m_isShowing = true;
    Q_EMIT changed();
}

#include "moc_ActionMenuController.cpp"

#pragma once

#include "data/AreaInfo.h"
#include "data/ProjectItem.h"
#include "data/TaskItem.h"
#include "kit/AreaMenuCallbacks.h"
#include "kit/InboxMenuCallbacks.h"
#include "kit/ProjectMenuCallbacks.h"
#include "kit/TaskMenuCallbacks.h"

#include <QObject>

#include <optional>

// What the keyboard action menu shows: whether it is up, which of the four
// menus, its record and the callbacks its rows call. One shared instance;
// main thread only. Hiding keeps the last record and callbacks until the
// next show replaces them.
class ActionMenuController : public QObject
{
    Q_OBJECT

public:
    enum class MenuType { task, project, area, inbox };

    static ActionMenuController &shared();
    explicit ActionMenuController(QObject *parent = nullptr);

    bool isShowing() const { return m_isShowing; }
    MenuType menuType() const { return m_menuType; }
    const std::optional<TaskItem> &currentTask() const { return m_currentTask; }
    const std::optional<ProjectItem> &currentProject() const { return m_currentProject; }
    const std::optional<AreaInfo> &currentArea() const { return m_currentArea; }
    const std::optional<TaskMenuCallbacks> &taskCallbacks() const { return m_taskCallbacks; }
    const std::optional<ProjectMenuCallbacks> &projectCallbacks() const { return m_projectCallbacks; }
    const std::optional<AreaMenuCallbacks> &areaCallbacks() const { return m_areaCallbacks; }
    const std::optional<InboxMenuCallbacks> &inboxCallbacks() const { return m_inboxCallbacks; }

    void showTaskMenu(const TaskItem &task, const TaskMenuCallbacks &callbacks);
    void showProjectMenu(const ProjectItem &project, const ProjectMenuCallbacks &callbacks);
    void showAreaMenu(const AreaInfo &area, const AreaMenuCallbacks &callbacks);
    // The inbox menu shows its item from currentTask.
    void showInboxMenu(const TaskItem &task, const InboxMenuCallbacks &callbacks);
    // Hides the menu; the record and callbacks stay.
    void dismiss();
    void setShowing(bool showing);

Q_SIGNALS:
    // After every change of what the menu shows.
    void changed();

private:
    void show(MenuType type);

    bool m_isShowing = false;
    MenuType m_menuType = MenuType::task;
    std::optional<TaskItem> m_currentTask;
    std::optional<ProjectItem> m_currentProject;
    std::optional<AreaInfo> m_currentArea;
    std::optional<TaskMenuCallbacks> m_taskCallbacks;
    std::optional<ProjectMenuCallbacks> m_projectCallbacks;
    std::optional<AreaMenuCallbacks> m_areaCallbacks;
    std::optional<InboxMenuCallbacks> m_inboxCallbacks;
};

#pragma once

#include <QString>
#include <QStringList>

class AreaProjectsPane;
class QMenu;
class QWidget;
struct DashboardProject;
struct DashboardTask;

// The task and project menus of an area's project list, built for its pane:
// a task's (or the selection's) states, moves, focus, scheduling, completion,
// archive and delete; a project's capture, edit, schedule, focus, editor and
// archive. Every action runs through the pane.
class AreaProjectMenus
{
public:
    explicit AreaProjectMenus(AreaProjectsPane *pane);

    QMenu *taskMenu(const DashboardTask &task, QWidget *parent);
    QMenu *projectMenu(const DashboardProject &project, QWidget *parent);

private:
    // The states a task can be set to from a menu.
    static const QStringList &states();
    // `currentProject`, the task's own project, is not offered.
    void addMoveMenu(QMenu *menu, const QStringList &ids, const QString &currentProject);
    void addStateEntries(QMenu *menu, const QStringList &ids, const QString &current, bool asKeywords);
    // The entries for the selected tasks together.
    void addSelectionEntries(QMenu *menu);
    // Defer to a day, a deadline, or clear the dates: each day is read when
    // its entry is chosen.
    void addQuickScheduleMenu(QMenu *menu, const QString &taskId);

    AreaProjectsPane *m_pane;
};

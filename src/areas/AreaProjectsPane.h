#pragma once

#include "areas/AreaSelection.h"
#include "areas/DashboardProject.h"
#include "data/AreaOption.h"
#include "data/ProjectOption.h"
#include "kit/KeybindingAction.h"

#include <QWidget>

#include <functional>

class AreaActions;
class AreaProjectList;
class AreaProjectModel;
class GTDQuickCapture;
class QLabel;
class QMenu;
class QPushButton;

// The area's project list with its keyboard focus, selection and actions:
// the selection bar above the rows, the rows' task and project menus, the
// filter bars and the quick-capture rows. Batch actions act only on what the
// user can see: the selection is pruned whenever a filter changes, a project
// row closes or a reload removes tasks. Hard deletes ask first. Every write
// goes through GTDOps off the GUI thread; a refused one is said in a line
// above the rows.
class AreaProjectsPane : public QWidget
{
    Q_OBJECT
public:
    explicit AreaProjectsPane(const QString &areaId, QWidget *parent = nullptr);

    void setProjects(const QList<DashboardProject> &projects);
    // The areas and projects "Move to..." offers.
    void setMoveTargets(const QList<AreaOption> &areas, const QList<ProjectOption> &projects);

    AreaProjectList *list() const { return m_list; }
    AreaProjectModel *model() const { return m_model; }
    const AreaSelection &selection() const { return m_selection; }
    QWidget *selectionBar() const { return m_bar; }
    QLabel *errorLabel() const { return m_error; }
    // Every task of every project as its row's filter keeps it.
    QStringList taskOrder() const;
    QStringList visibleTaskIds() const;

    void handleKeybindingAction(const KeybindingAction &action);
    // The selection bar's and keys' actions.
    void completeTargets();
    void archiveTargets();
    void deleteTargets(qint64 count);
    void copyTargets(qint64 count);
    void selectAllVisible();
    void clearSelection(bool alsoFocus);
    void clickTask(const QString &taskId, AreaSelection::Modifiers modifiers, bool onMark);

    // The menus, built for the task or project (tests trigger their actions).
    QMenu *taskMenu(const DashboardTask &task, QWidget *parent);
    QMenu *projectMenu(const DashboardProject &project, QWidget *parent);
    // Opens a project row (unfolding it as a click does) with its capture
    // field active: the project menu's "Quick Add Task" and a click on the
    // row's add-task line.
    void quickAddTask(const QString &projectId);

    // Asks before a hard delete; tests replace it. Gets the titles.
    using Confirm = std::function<bool(const QStringList &titles, QWidget *parent)>;
    static void setConfirmForTesting(Confirm confirm);

Q_SIGNALS:
    void reloadRequested();
    // The areas list should reload too (a project was completed).
    void areasRefreshRequested();
    void editProjectRequested(const DashboardProject &project);
    void actionFinished(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class AreaProjectMenus; // builds the menus over the pane's selection, targets and jobs
    void runJob(std::function<bool()> job, bool clearsSelection);
    void selectionChanged();
    void pruneToVisible();
    // A project row opened or closed, or a filter changed.
    void visibleTasksChanged();
    // The project's quick-capture field, made now when it has none. Only a
    // project being typed into has one; the others paint the field at rest.
    GTDQuickCapture *captureFieldFor(int projectRow);
    void focusChanged();
    QString titleOf(const QString &taskId) const;
    const DashboardTask *findTask(const QString &taskId) const;
    bool confirmDelete(const QStringList &ids);

    QString m_areaId;
    AreaSelection m_selection;
    AreaProjectModel *m_model;
    AreaProjectList *m_list;
    QWidget *m_bar;
    QLabel *m_barText;
    QLabel *m_error;
    QList<AreaOption> m_areas;
    QList<ProjectOption> m_projectOptions;
    AreaSelection::Modifiers m_keyModifiers = AreaSelection::NoModifier;
};

#pragma once

#include "data/ProjectItem.h"
#include "projects/ProjectTab.h"
#include "projects/ProjectTask.h"

#include <QList>
#include <QMap>
#include <QScrollArea>

#include <functional>
#include <optional>

class ProjectDateTimeline;
class ProjectDetailsTab;
class ProjectKanbanTab;
class ProjectReferencesSection;
class ProjectStatesTab;
class ProjectTabButton;
class QHBoxLayout;
class QLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

// The detail pane of one project: a header (title, focus star, area,
// deadline; focus, calendar-event, archive and delete buttons), the outcome,
// a bar of five tabs the user reorders by dragging (kept in
// "projectDetailTabOrder"; Ctrl+1 to Ctrl+5 pick them) and the selected
// tab's content. It loads the project's tasks off the GUI thread when shown
// and after every gtdDataDidChange, one load at a time.
class ProjectDetailView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ProjectDetailView(const ProjectItem &project, QWidget *parent = nullptr);

    const ProjectItem &project() const { return m_project; }
    const QList<ProjectTask> &projectTasks() const { return m_tasks; }
    bool isLoadingTasks() const { return m_loadingTasks; }
    bool hasLoadedTasks() const { return m_loadedOnce; }
    ProjectTab selectedTab() const { return m_selectedTab; }
    void selectTab(ProjectTab tab);
    QList<ProjectTab> orderedTabs() const { return m_order; }
    void moveTab(ProjectTab source, ProjectTab target);
    ProjectTabButton *tabButton(ProjectTab tab) const { return m_tabButtons.value(tab); }
    const QStringList &areaCalendars() const { return m_areaCalendars; }

    ProjectKanbanTab *kanbanTab() const { return m_kanban; }
    ProjectDetailsTab *detailsTab() const { return m_details; }
    ProjectStatesTab *statesTab() const { return m_states; }
    ProjectDateTimeline *timeline() const { return m_timeline; }
    ProjectReferencesSection *referencesTab() const { return m_references; }
    QToolButton *focusButton() const { return m_focusButton; }
    QToolButton *archiveButton() const { return m_archiveButton; }
    QToolButton *deleteButton() const { return m_deleteButton; }
    QToolButton *calendarButton() const { return m_calendarButton; }
    QLabel *deadlineLabel() const { return m_deadline; }
    QWidget *outcomeBlock() const { return m_outcome; }

    void loadTasks();

    // Asked before archiving and deleting; true goes ahead. The defaults
    // show the confirmation dialogs.
    std::function<bool()> confirmArchive;
    std::function<bool()> confirmDelete;

Q_SIGNALS:
    void editRequested();
    void archiveRequested();
    void deleteRequested();
    void refreshRequested();
    void toggleFocusRequested(const ProjectItem &project);
    void tasksLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildOutcome();
    QWidget *buildTabBar(QWidget *parent);
    QWidget *buildTabs(QWidget *parent);
    void addShortcuts();
    void setDefaultConfirmations();
    void rebuildTabBar();
    void updateDeadlineColour();
    void loadAreaCalendars();
    void quickAdd();

    ProjectItem m_project;
    QList<ProjectTask> m_tasks;
    bool m_loadingTasks = false;
    bool m_loadedOnce = false;
    bool m_loadFailed = false;
    bool m_reloadPending = false;
    ProjectTab m_selectedTab = ProjectTab::kanban;
    QList<ProjectTab> m_order;
    std::optional<ProjectTab> m_draggedTab;
    QStringList m_areaCalendars;

    QWidget *m_headerLeft = nullptr;
    QLabel *m_deadline = nullptr;
    QToolButton *m_focusButton = nullptr;
    QToolButton *m_calendarButton = nullptr;
    QToolButton *m_archiveButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QWidget *m_outcome = nullptr;
    QLabel *m_outcomeText = nullptr;
    QLayout *m_tabBar = nullptr;
    QMap<ProjectTab, ProjectTabButton *> m_tabButtons;
    QStackedWidget *m_stack = nullptr;
    ProjectKanbanTab *m_kanban = nullptr;
    ProjectDetailsTab *m_details = nullptr;
    ProjectStatesTab *m_states = nullptr;
    ProjectDateTimeline *m_timeline = nullptr;
    ProjectReferencesSection *m_references = nullptr;
};

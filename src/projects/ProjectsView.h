#pragma once

#include "data/ProjectItem.h"

#include <QPointer>
#include <QWidget>

#include <optional>

#include "projects/EditProjectSheet.h"
#include "projects/CreateProjectSheet.h"
class ProjectDetailView;
class ProjectSidebar;
class ProjectsViewModel;
class QSplitter;
class QStackedWidget;

// The projects screen: the sidebar of projects grouped by area and the
// detail of the chosen project. It loads when shown (the projects, the
// areas, and the reminder lists enabled in halvornd's configuration) and
// presents the create and edit sheets; changes go through the view model.
class ProjectsView : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectsView(bool showOnlyStuck = false, QWidget *parent = nullptr);

    ProjectsViewModel *viewModel() const { return m_viewModel; }
    ProjectSidebar *sidebar() const { return m_sidebar; }
    ProjectDetailView *detailView() const { return m_detail; }
    const std::optional<ProjectItem> &selectedProject() const { return m_selected; }
    bool hasLoadedReminderLists() const { return m_reminderListsLoaded; }

    void selectProject(const ProjectItem &project);
    void clearSelection();
    CreateProjectSheet *openCreateSheet();
    EditProjectSheet *openEditSheet(const ProjectItem &project);
    CreateProjectSheet *createSheet() const { return m_createSheet; }
    EditProjectSheet *editSheet() const { return m_editSheet; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadEnabledReminderLists();
    void showDetail();

    ProjectsViewModel *m_viewModel;
    std::optional<ProjectItem> m_selected;
    bool m_reminderListsLoaded = false;
    QSplitter *m_splitter;
    ProjectSidebar *m_sidebar;
    QStackedWidget *m_detailStack;
    QWidget *m_empty;
    ProjectDetailView *m_detail = nullptr;
    QPointer<CreateProjectSheet> m_createSheet;
    QPointer<EditProjectSheet> m_editSheet;
};

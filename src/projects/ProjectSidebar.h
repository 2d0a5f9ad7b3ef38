#pragma once

#include "data/ProjectItem.h"
#include "projects/ProjectListOrder.h"

#include <QSet>
#include <QWidget>

class ProjectSearchIndex;
class ProjectSidebarModel;
class ProjectsViewModel;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class WorkspacePicker;

// The projects sidebar: the workspace picker, the search field, a bar with
// the project count, refresh, new-project and expand/collapse-all buttons,
// and the projects grouped by area. The open groups are kept across
// launches ("projectsExpandedAreas"). Choosing a row reports the project;
// its context menu is the shared project menu.
class ProjectSidebar : public QWidget
{
    Q_OBJECT
public:
    ProjectSidebar(ProjectsViewModel *viewModel, bool onlyStuck, QWidget *parent = nullptr);

    static constexpr const char *expandedKey = "projectsExpandedAreas";

    void setSelectedId(const QString &id);
    void setEnabledReminderLists(const QSet<QString> &lists);
    // Rebuilds the rows from the view model's lists.
    void rebuild();

    QList<ProjectItem> filteredProjects() const;
    const QSet<QString> &expandedAreas() const { return m_expanded; }
    void toggleArea(const QString &key);
    void toggleAllAreas();
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    ProjectSidebarModel *model() const { return m_model; }
    QLabel *countLabel() const { return m_count; }
    QToolButton *expandAllButton() const { return m_expandAll; }

Q_SIGNALS:
    void projectChosen(const ProjectItem &project);
    void createRequested();
    void refreshRequested();
    void editRequested(const ProjectItem &project);

private:
    void onClicked(int row);
    void showMenu(int row, const QPoint &globalPos);
    void saveExpanded() const;
    void updateExpandButton();

    ProjectsViewModel *m_viewModel;
    ProjectListOrder::Filter m_filter;
    // The last search: its folded query and the projects it kept, for the
    // index and the other filters it ran with.
    struct LastSearch {
        quint64 load = 0;
        ProjectListOrder::Filter filter;
        QString folded;
        QList<qsizetype> matched;
    };
    LastSearch m_lastSearch;
    // The indexes of the shown projects, narrowing from the last search
    // where the query extends it.
    QList<qsizetype> shownIndexes();
    QSet<QString> m_expanded;
    QString m_selectedId;
    ProjectSidebarModel *m_model;
    WorkspacePicker *m_workspaces;
    QLineEdit *m_search;
    QLabel *m_count;
    QToolButton *m_refresh;
    QToolButton *m_create;
    QToolButton *m_expandAll;
    QListView *m_list;
};

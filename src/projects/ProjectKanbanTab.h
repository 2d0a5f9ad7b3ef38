#pragma once

#include "projects/ProjectTab.h"
#include "projects/ProjectTask.h"

#include <QWidget>

class ProjectKanbanBoard;
class QLabel;
class QProgressBar;
class QToolButton;

// The Kanban tab: "Tasks" with the task filter menu and its count, the
// quick-add button and a loading indicator, above the project board (or
// "No tasks in this project" once a load found none, or that the tasks could
// not be loaded when halvornd did not give them). The filter changes the menu
// label and the count, never the board.
class ProjectKanbanTab : public QWidget
{
    Q_OBJECT
public:
    ProjectKanbanTab(const QString &projectId, const QString &areaId, std::function<void()> onRefresh,
                     QWidget *parent = nullptr);

    // `failed`: the last load got no answer from halvornd; `tasks` are what
    // was known before it.
    void setTasks(const QList<ProjectTask> &tasks, bool loading, bool failed = false);
    ProjectTaskFilter filter() const { return m_filter; }
    void setFilter(ProjectTaskFilter filter);
    QString countText() const;
    ProjectKanbanBoard *board() const { return m_board; }
    QToolButton *filterButton() const { return m_filterButton; }
    QToolButton *quickAddButton() const { return m_quickAdd; }
    QLabel *emptyLabel() const { return m_empty; }

Q_SIGNALS:
    void quickAddRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void styleFilterButton();

    QList<ProjectTask> m_tasks;
    bool m_loading = false;
    bool m_failed = false;
    ProjectTaskFilter m_filter = ProjectTaskFilter::active;
    QToolButton *m_filterButton;
    QLabel *m_count;
    QToolButton *m_quickAdd;
    QProgressBar *m_spinner;
    ProjectKanbanBoard *m_board;
    QLabel *m_empty;
};

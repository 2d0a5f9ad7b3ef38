#pragma once

#include "areas/AreaTaskFilter.h"
#include "areas/DashboardProject.h"

#include <QAbstractItemModel>
#include <QHash>

#include <functional>

class AreaSelection;

// The area's open projects as a tree: each project row holds, while its row
// is open, a filter bar, the tasks its filter keeps and a row to add a task.
// The rows are painted by AreaProjectDelegate; the selection and focus come
// from the dashboard's AreaSelection.
class AreaProjectModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class RowKind { project, filterBar, task, addTask };
    enum Role {
        KindRole = Qt::UserRole + 1,
        ProjectIndexRole,
        SelectedRole,
        FocusedRole,
    };

    explicit AreaProjectModel(const AreaSelection *selection, QObject *parent = nullptr);

    void setProjects(const QList<DashboardProject> &projects);
    const QList<DashboardProject> &projects() const { return m_projects; }
    AreaTaskFilter filter(const QString &projectId) const;
    void setFilter(const QString &projectId, AreaTaskFilter filter);
    // The tasks a project's row shows under its filter.
    const QList<DashboardTask> &shownTasks(int project) const { return m_shown.at(project); }
    // Every shown task of every project, project by project.
    QStringList taskOrder() const;
    // Tells the view that the selection or focus changed in the rows of the
    // given (open) projects; closed projects show no task rows to redraw.
    void selectionChanged(const std::function<bool(const QString &projectId)> &isOpen);

    RowKind kind(const QModelIndex &index) const;
    int projectRow(const QModelIndex &index) const;
    const DashboardProject *project(const QModelIndex &index) const;
    const DashboardTask *task(const QModelIndex &index) const;
    QModelIndex projectIndex(int project) const { return index(project, 0); }
    // The rows of the projects with that id, in list order (one, but for
    // projects halvornd sent without an id).
    QList<int> rowsOfProject(const QString &projectId) const { return m_rowsById.value(projectId); }
    QModelIndex taskIndex(const QString &taskId) const;
    QModelIndex addTaskIndex(int project) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void refilter();

    const AreaSelection *m_selection;
    QList<DashboardProject> m_projects;
    QList<QList<DashboardTask>> m_shown;
    QHash<QString, AreaTaskFilter> m_filters;
    QHash<QString, QList<int>> m_rowsById;
};

#pragma once

#include "review/FocusAreaItem.h"
#include "review/FocusTaskData.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// The focus screen as one flat list: the "Areas of Focus" section with an
// area header and a row per project (and, under an opened project, its
// open tasks), then the "Focus Tasks" section with a row per focus task. A
// folded section keeps only its header.
class FocusRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { areasSection, tasksSection, area, project, projectTask, focusTask };
    struct Row
    {
        Kind kind = Kind::area;
        int area = -1;
        int project = -1;
        int task = -1;
        bool last = false; // the last row of its group (no divider after it)
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setContent(const QList<FocusAreaItem> &areas, const QList<FocusTaskData> &tasks);
    void setSectionsExpanded(bool areas, bool tasks);
    bool areasExpanded() const { return m_areasExpanded; }
    bool tasksExpanded() const { return m_tasksExpanded; }
    // Opens a closed project row and closes an open one.
    void toggleProject(const QString &projectId);
    bool isProjectExpanded(const QString &projectId) const { return m_expandedProjects.contains(projectId); }

    const Row &row(int index) const { return m_rows.at(index); }
    const QList<FocusAreaItem> &areas() const { return m_areas; }
    const QList<FocusTaskData> &tasks() const { return m_tasks; }
    const FocusAreaItem &areaOf(const Row &row) const { return m_areas.at(row.area); }
    const FocusProjectData &projectOf(const Row &row) const { return m_areas.at(row.area).projects.at(row.project); }
    // The task of a project-task or focus-task row.
    const FocusTaskData &taskOf(const Row &row) const;
    // The index of the first row of that kind for that project or task id;
    // -1 when it is not shown.
    int indexOfProject(const QString &projectId) const;
    int indexOfFocusTask(const QString &taskId) const;

private:
    void rebuild();

    QList<FocusAreaItem> m_areas;
    QList<FocusTaskData> m_tasks;
    QList<Row> m_rows;
    QSet<QString> m_expandedProjects;
    bool m_areasExpanded = true;
    bool m_tasksExpanded = true;
};

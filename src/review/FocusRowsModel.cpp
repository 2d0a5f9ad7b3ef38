/*
 * Flattens areas, projects and tasks into m_rows, whose entries hold indexes into m_areas and
 * m_tasks instead of copies. Each change of content or of what is open ends in rebuild(), which
 * keeps those indexes valid; areaOf(), projectOf() and taskOf() follow them when a row is read.
 */
#include "review/FocusRowsModel.h"

#include "kit/OrgInlineText.h"
int FocusRowsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FocusRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    // A task's row elides a long title: the tooltip has it whole.
    if (role == Qt::ToolTipRole && (r.kind == Kind::projectTask || r.kind == Kind::focusTask))
        return OrgInlineText::titleToolTip(taskOf(r).title);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (r.kind) {
    case Kind::areasSection:
    // The delegate builds the section titles itself, with their counts.
    case Kind::tasksSection: return {};
    case Kind::area: return areaOf(r).name;
    case Kind::project: return OrgInlineText::shown(projectOf(r).title);
    case Kind::projectTask:
    case Kind::focusTask: return OrgInlineText::shown(taskOf(r).title);
    }
    return {};
}

const FocusTaskData &FocusRowsModel::taskOf(const Row &row) const
{
    // The same number means two things: a place in the project's own tasks, or a place in m_tasks.
    // Other kinds carry -1 and must not be passed here.
    if (row.kind == Kind::projectTask)
        return projectOf(row).tasks.at(row.task);
    return m_tasks.at(row.task);
}

void FocusRowsModel::setContent(const QList<FocusAreaItem> &areas, const QList<FocusTaskData> &tasks)
{
    // m_expandedProjects is left alone, so projects that were open before a reload are open after
    // it.
    m_areas = areas;
    m_tasks = tasks;
    rebuild();
}

void FocusRowsModel::setSectionsExpanded(bool areas, bool tasks)
{
    m_areasExpanded = areas;
    m_tasksExpanded = tasks;
    rebuild();
}

void FocusRowsModel::toggleProject(const QString &projectId)
{
    // remove() tells whether the id was in the set, so one lookup both closes an open project and
    // detects a closed one.
    if (!m_expandedProjects.remove(projectId))
        m_expandedProjects.insert(projectId);
    rebuild();
}

int FocusRowsModel::indexOfProject(const QString &projectId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).kind == Kind::project && projectOf(m_rows.at(i)).id == projectId)
            return i;
    return -1;
}

int FocusRowsModel::indexOfFocusTask(const QString &taskId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).kind == Kind::focusTask && taskOf(m_rows.at(i)).id == taskId)
            return i;
    return -1;
}

void FocusRowsModel::rebuild()
{
    // References obtained from row() end here. One area with two projects, the first open with two
    // tasks, and one focus task give eight rows: section, area, project, task, task, project,
    // section, focus task.
    beginResetModel();
    m_rows.clear();
    if (!m_areas.isEmpty()) {
        m_rows.append(Row{Kind::areasSection});
        if (m_areasExpanded) {
            for (int a = 0; a < m_areas.size(); ++a) {
                m_rows.append(Row{Kind::area, a});
                const auto &projects = m_areas.at(a).projects;
                for (int p = 0; p < projects.size(); ++p) {
                    m_rows.append(Row{Kind::project, a, p, -1, p == projects.size() - 1});
                    if (!m_expandedProjects.contains(projects.at(p).id))
                        continue;
                    for (int t = 0; t < projects.at(p).tasks.size(); ++t)
                        m_rows.append(Row{Kind::projectTask, a, p, t});
                }
            }
        }
    }
    if (!m_tasks.isEmpty()) {
        m_rows.append(Row{Kind::tasksSection});
        if (m_tasksExpanded)
            for (int t = 0; t < m_tasks.size(); ++t)
                m_rows.append(Row{Kind::focusTask, -1, -1, t, t == m_tasks.size() - 1});
    }
    endResetModel();
}

#include "moc_FocusRowsModel.cpp"

/*
 * Presents projects and their rows as a tree of two levels and answers the view's questions from
 * two parallel lists: m_projects, and m_shown with the filtered tasks of the project at the same
 * row. An index holds no pointer; its internal id is 0 for a project and the project's row + 1 for
 * a child, from which kind, parent and task are worked out. Both lists must therefore change
 * together inside a reset, as setProjects does.
 */
#include "areas/AreaProjectModel.h"

#include "areas/AreaSelection.h"

#include <algorithm>

namespace {
// Children carry their project's row + 1; projects carry 0.
constexpr quintptr projectMarker = 0;
} // namespace

// The selection is read but not owned. It must not be null, because data() asks it about each task
// row.
AreaProjectModel::AreaProjectModel(const AreaSelection *selection, QObject *parent)
    : QAbstractItemModel(parent)
    , m_selection(selection)
{
}

void AreaProjectModel::setProjects(const QList<DashboardProject> &projects)
{
    beginResetModel();
    m_projects = projects;
    m_rowsById.clear();
    m_rowsById.reserve(projects.size());
    // Projects that share an id share one entry: the ids "a", "" and "" give "a" row 0 and "" rows
    // 1 and 2.
    for (int p = 0; p < projects.size(); ++p)
        m_rowsById[projects.at(p).id].append(p);
    // Must run before the reset ends, because the view then asks for row counts, which come from
    // m_shown. The chosen filters are not cleared, so they survive a reload.
    refilter();
    endResetModel();
}

void AreaProjectModel::refilter()
{
    m_shown.clear();
    for (const DashboardProject &project : std::as_const(m_projects))
        m_shown.append(AreaTaskFilters::apply(filter(project.id), project));
}

AreaTaskFilter AreaProjectModel::filter(const QString &projectId) const
{
    return m_filters.value(projectId, AreaTaskFilter::active);
}

void AreaProjectModel::setFilter(const QString &projectId, AreaTaskFilter filter)
{
    const QList<int> rows = rowsOfProject(projectId);
    // An unknown id gets a row past the end. Its filter is still stored and takes effect once
    // setProjects brings a project with that id.
    const int row = rows.isEmpty() ? int(m_projects.size()) : rows.first();
    m_filters.insert(projectId, filter);
    if (row >= m_projects.size())
        return;
    const QModelIndex parent = projectIndex(row);
    const int old = rowCount(parent);
    if (old > 0) {
        beginRemoveRows(parent, 0, old - 1);
        m_shown[row].clear();
        endRemoveRows();
    }
    const QList<DashboardTask> shown = AreaTaskFilters::apply(filter, m_projects.at(row));
    beginInsertRows(parent, 0, int(shown.size()) + 1);
    m_shown[row] = shown;
    endInsertRows();
}

QStringList AreaProjectModel::taskOrder() const
{
    QStringList ids;
    for (const QList<DashboardTask> &tasks : m_shown)
        for (const DashboardTask &task : tasks)
            ids.append(task.id);
    return ids;
}

void AreaProjectModel::selectionChanged(const std::function<bool(const QString &projectId)> &isOpen)
{
    for (int p = 0; p < m_projects.size(); ++p) {
        if (!isOpen(m_projects.at(p).id))
            continue;
        const int rows = rowCount(projectIndex(p));
        if (rows > 0)
            Q_EMIT dataChanged(index(0, 0, projectIndex(p)), index(rows - 1, 0, projectIndex(p)));
    }
}

// With three tasks, row 0 is the filter bar, rows 1 to 3 are tasks and row 4 adds a task. An
// invalid index also counts as a project, so callers must check validity themselves.
AreaProjectModel::RowKind AreaProjectModel::kind(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == projectMarker)
        return RowKind::project;
    const int project = int(index.internalId() - 1);
    if (index.row() == 0)
        return RowKind::filterBar;
    if (index.row() <= m_shown.at(project).size())
        return RowKind::task;
    return RowKind::addTask;
}

int AreaProjectModel::projectRow(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    return index.internalId() == projectMarker ? index.row() : int(index.internalId() - 1);
}

const DashboardProject *AreaProjectModel::project(const QModelIndex &index) const
{
    const int row = projectRow(index);
    return row >= 0 && row < m_projects.size() ? &m_projects.at(row) : nullptr;
}

// The kind check rules out invalid indexes and the filter bar, so row - 1 is within the list. The
// pointer holds only until the tasks are filtered or set again.
const DashboardTask *AreaProjectModel::task(const QModelIndex &index) const
{
    if (kind(index) != RowKind::task)
        return nullptr;
    return &m_shown.at(projectRow(index)).at(index.row() - 1);
}

// Searches the shown tasks only, so a task hidden by its filter gives an invalid index. The + 1
// skips the filter bar.
QModelIndex AreaProjectModel::taskIndex(const QString &taskId) const
{
    for (int p = 0; p < m_shown.size(); ++p)
        for (int t = 0; t < m_shown.at(p).size(); ++t)
            if (m_shown.at(p).at(t).id == taskId)
                return index(t + 1, 0, projectIndex(p));
    return {};
}

QModelIndex AreaProjectModel::addTaskIndex(int project) const
{
    return index(int(m_shown.at(project).size()) + 1, 0, projectIndex(project));
}

// A child reports no rows, so the range check also refuses grandchildren. A child of project row 2
// gets the internal id 3, and parent() subtracts 1 to get back to row 2.
QModelIndex AreaProjectModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, projectMarker);
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex AreaProjectModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == projectMarker)
        return {};
    return createIndex(int(child.internalId() - 1), 0, projectMarker);
}

// The 2 extra rows are the filter bar and the add-task row, so a project without shown tasks still
// has two children.
int AreaProjectModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_projects.size());
    if (parent.internalId() != projectMarker || parent.row() >= m_shown.size())
        return 0;
    return int(m_shown.at(parent.row()).size()) + 2;
}

int AreaProjectModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant AreaProjectModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case KindRole: return int(kind(index));
    case ProjectIndexRole: return projectRow(index);
    // Rows that are not tasks answer false here, not an empty value.
    case SelectedRole: {
        const DashboardTask *t = task(index);
        return t && m_selection->isSelected(t->id);
    }
    case FocusedRole: {
        const DashboardTask *t = task(index);
        return t && m_selection->focus() == t->id;
    }
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (const DashboardTask *t = task(index))
            return t->title;
        if (kind(index) == RowKind::project)
            return project(index)->title;
        if (kind(index) == RowKind::filterBar)
            return AreaTaskFilters::rawValue(filter(project(index)->id));
        return {};
    default: return {};
    }
}

// Rows are enabled but not selectable, so the view's own selection stays out of the way of
// AreaSelection.
Qt::ItemFlags AreaProjectModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

#include "moc_AreaProjectModel.cpp"

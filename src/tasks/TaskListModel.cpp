#include "tasks/TaskListModel.h"

#include "kit/OrgInlineText.h"
#include "kit/TaskDragText.h"
#include "platform/Dispatch.h"

#include <QMimeData>

TaskListModel::~TaskListModel()
{
    // As in setGroups: many thousands of tasks are let go in the background.
    runInBackground([groups = std::move(m_groups)] {});
}

void TaskListModel::setGroups(const QList<TaskGroup> &groups, const QSet<QString> &collapsed)
{
    beginResetModel();
    // The old rows are let go in the background: freeing many thousands of
    // tasks would hold the window.
    runInBackground([old = std::exchange(m_groups, groups)] {});
    m_collapsed = collapsed;
    m_rows.clear();
    qsizetype rows = m_groups.size();
    // Read through a const list: the groups are shared with the controller's,
    // and a non-const walk would copy every group here.
    const QList<TaskGroup> &shared = m_groups;
    for (const TaskGroup &group : shared)
        rows += m_collapsed.contains(group.key) ? 0 : group.tasks.size();
    m_rows.reserve(rows);
    for (int g = 0; g < m_groups.size(); ++g) {
        m_rows.append(Row{Kind::header, g, -1});
        if (m_collapsed.contains(shared.at(g).key))
            continue;
        const int count = int(shared.at(g).tasks.size());
        for (int t = 0; t < count; ++t)
            m_rows.append(Row{Kind::task, g, t});
    }
    endResetModel();
}

const TaskItem *TaskListModel::task(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    const Row &r = m_rows.at(index);
    if (r.kind != Kind::task)
        return nullptr;
    return &m_groups.at(r.group).tasks.at(r.task);
}

bool TaskListModel::isCollapsed(int groupIndex) const
{
    return m_collapsed.contains(m_groups.at(groupIndex).key);
}

int TaskListModel::rowOfTaskId(const QString &taskId) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const TaskItem *t = task(i);
        if (t && t->taskId == taskId)
            return i;
    }
    return -1;
}

int TaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    const TaskGroup &g = m_groups.at(r.group);
    switch (role) {
    case KindRole:
        return int(r.kind);
    case GroupKeyRole:
        return g.key;
    case TaskIdRole:
        return r.kind == Kind::task ? g.tasks.at(r.task).taskId : QString();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (r.kind == Kind::header)
            return QStringLiteral("%1 (%2)").arg(g.name).arg(g.tasks.size());
        return role == Qt::AccessibleTextRole ? OrgInlineText::shown(g.tasks.at(r.task).title)
                                              : g.tasks.at(r.task).title;
    case Qt::ToolTipRole:
        // The whole title (the row elides a long one) and its links, on
        // hover; the row's menu opens them.
        if (r.kind == Kind::task)
            return OrgInlineText::titleToolTip(g.tasks.at(r.task).title);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_rows.at(index.row()).kind == Kind::header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TaskListModel::mimeTypes() const
{
    return {QLatin1String(TaskDragText::mimeType), QStringLiteral("text/plain")};
}

QMimeData *TaskListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    const TaskItem *t = task(indexes.first().row());
    if (!t)
        return nullptr;
    return TaskDragText::mimeData(t->taskId, t->projectId);
}

#include "moc_TaskListModel.cpp"

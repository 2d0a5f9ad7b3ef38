/*
 * Serves a flat list of tasks to a view, one row per task. setTasks swaps the whole list, and data
 * answers each role from the task at that row.
 */
#include "references/LinkTaskListModel.h"

LinkTaskListModel::LinkTaskListModel(const QStringList &linkedTaskIds, QObject *parent)
    : QAbstractListModel(parent)
    , m_linked(linkedTaskIds)
{
}

void LinkTaskListModel::setTasks(const QList<GTDTaskModel> &tasks)
{
    // The swap must sit between begin and end: the reset makes views drop their old indexes and
    // ask for rowCount again.
    beginResetModel();
    m_tasks = tasks;
    endResetModel();
}

int LinkTaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant LinkTaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tasks.size())
        return {};
    const GTDTaskModel &task = m_tasks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return task.title;
    case TaskIdRole: return task.id;
    case StateRole: return task.state;
    case ProjectRole: return task.projectName.value_or(QString());
    case LinkedRole: return m_linked.contains(task.id);
    default: return {};
    }
}

#include "moc_LinkTaskListModel.cpp"

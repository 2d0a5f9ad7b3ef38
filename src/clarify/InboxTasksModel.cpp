/*
 * Feeds a view the inbox tasks it was last given and keeps one row number as the marked one.
 * setTasks swaps the list under a model reset, while setMarkedRow announces just the rows it
 * touches. The mark is a bare position, so it outlives setTasks and then falls on whichever task
 * holds that row.
 */
#include "clarify/InboxTasksModel.h"

#include "clarify/AddedAgoText.h"
#include "kit/GTDStateStyle.h"
#include "kit/OrgInlineText.h"

int InboxTasksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant InboxTasksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tasks.size())
        return {};
    const TaskItem &task = m_tasks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return task.title;
    case Qt::AccessibleTextRole: {
        QString text =
            GTDStateStyle::localizedStateName(task.state) + QStringLiteral(", ") + OrgInlineText::shown(task.title);
        if (task.createdAt)
            text += QStringLiteral(", ") + AddedAgoText::text(*task.createdAt, QDateTime::currentDateTime());
        return text;
    }
    case Qt::ToolTipRole:
        // The row elides a long title: the tooltip has it whole.
        return OrgInlineText::titleToolTip(task.title);
    case MarkedRole:
        return m_marked && *m_marked == index.row();
    default:
        return {};
    }
}

void InboxTasksModel::setTasks(const QList<TaskItem> &tasks)
{
    beginResetModel();
    m_tasks = tasks;
    endResetModel();
}

void InboxTasksModel::setMarkedRow(std::optional<int> row)
{
    if (row == m_marked)
        return;
    const std::optional<int> old = m_marked;
    // Stored before the signals because a view reads MarkedRole back through data(): when the mark
    // goes from 2 to 5, row 2 must already answer false.
    m_marked = row;
    rowChanged(old);
    rowChanged(row);
}

void InboxTasksModel::rowChanged(std::optional<int> row)
{
    // The old mark may lie past a list that has since become shorter.
    if (!row || *row < 0 || *row >= m_tasks.size())
        return;
    const QModelIndex at = index(*row);
    Q_EMIT dataChanged(at, at, {MarkedRole});
}

#include "moc_InboxTasksModel.cpp"

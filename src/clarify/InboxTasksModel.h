#pragma once

#include "data/TaskItem.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// The inbox tasks as the list shows them, in load order, with the marked
// (selected) row. The delegate paints each row from the task itself.
class InboxTasksModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { MarkedRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setTasks(const QList<TaskItem> &tasks);
    const QList<TaskItem> &tasks() const { return m_tasks; }
    const TaskItem &task(int row) const { return m_tasks.at(row); }

    // The row painted as selected; a position past the end marks nothing.
    void setMarkedRow(std::optional<int> row);
    std::optional<int> markedRow() const { return m_marked; }

private:
    void rowChanged(std::optional<int> row);

    QList<TaskItem> m_tasks;
    std::optional<int> m_marked;
};

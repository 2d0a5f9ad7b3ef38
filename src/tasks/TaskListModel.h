#pragma once

#include "tasks/TaskGroup.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// The task list flattened into rows: each group's header, then, unless the
// group is folded, one row per task. The list view paints the rows with
// TaskListDelegate.
class TaskListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { header, task };
    struct Row {
        Kind kind = Kind::header;
        int group = 0;
        int task = -1;
    };
    enum Roles { KindRole = Qt::UserRole + 1, TaskIdRole, GroupKeyRole };

    using QAbstractListModel::QAbstractListModel;
    ~TaskListModel() override;

    void setGroups(const QList<TaskGroup> &groups, const QSet<QString> &collapsed);
    const QList<TaskGroup> &groups() const { return m_groups; }
    const Row &row(int index) const { return m_rows.at(index); }
    const TaskGroup &group(int index) const { return m_groups.at(m_rows.at(index).group); }
    // The task of a task row; nullptr for a header.
    const TaskItem *task(int index) const;
    bool isCollapsed(int groupIndex) const;
    // The row showing the task, -1 when none does (folded or hidden).
    int rowOfTaskId(const QString &taskId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    QList<TaskGroup> m_groups;
    QSet<QString> m_collapsed;
    QList<Row> m_rows;
};

/*
 * Holds the tasks shown and the ids linked at the start, and offers each task's fields through its
 * own roles.
 */
#pragma once

#include "data/GTDTaskModel.h"

#include <QAbstractListModel>
#include <QStringList>

// The rows of the link-to-task sheet.
class LinkTaskListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { TaskIdRole = Qt::UserRole + 1, StateRole, ProjectRole, LinkedRole };

    LinkTaskListModel(const QStringList &linkedTaskIds, QObject *parent = nullptr);
    void setTasks(const QList<GTDTaskModel> &tasks);
    const QList<GTDTaskModel> &tasks() const { return m_tasks; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // Set by the constructor alone, so a link made later does not change LinkedRole.
    QStringList m_linked;
    QList<GTDTaskModel> m_tasks;
};

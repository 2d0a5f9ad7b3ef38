#pragma once

#include "data/KanbanTask.h"

#include <QAbstractListModel>
#include <QList>

// The cards of one board column, in the order given. Dragging a card offers
// the task drag text (TaskDragText).
class KanbanCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(const QList<KanbanTask> &cards);
    const QList<KanbanTask> &cards() const { return m_cards; }
    const KanbanTask &card(int row) const { return m_cards.at(row); }
    // The row of the card with this task id, -1 when none.
    int rowOfTaskId(const QString &taskId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    QList<KanbanTask> m_cards;
};

#pragma once

#include "data/KanbanTask.h"
#include "kit/KanbanCardHeights.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// The cards of one board column, in the order given. Dragging a card offers
// the task drag text (TaskDragText).
class KanbanCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    ~KanbanCardModel() override;

    // The cards, with their heights where they were worked out beforehand.
    void setCards(const QList<KanbanTask> &cards, const QList<KanbanCardHeights> &heights = {});
    // The card's height at this width with these fonts when worked out
    // beforehand.
    std::optional<int> knownHeight(int row, int width, const QFont &titleFont, const QFont &smallFont) const;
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
    QList<KanbanCardHeights> m_heights;
};

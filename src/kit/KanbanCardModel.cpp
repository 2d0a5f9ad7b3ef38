#include "kit/KanbanCardModel.h"

#include "kit/TaskDragText.h"

#include <QMimeData>

void KanbanCardModel::setCards(const QList<KanbanTask> &cards)
{
    beginResetModel();
    m_cards = cards;
    endResetModel();
}

int KanbanCardModel::rowOfTaskId(const QString &taskId) const
{
    for (int i = 0; i < m_cards.size(); ++i) {
        if (m_cards.at(i).taskId == taskId)
            return i;
    }
    return -1;
}

int KanbanCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant KanbanCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const KanbanTask &card = m_cards.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.title;
    case Qt::UserRole:
        return card.taskId;
    default:
        return {};
    }
}

Qt::ItemFlags KanbanCardModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList KanbanCardModel::mimeTypes() const
{
    return {QLatin1String(TaskDragText::mimeType), QStringLiteral("text/plain")};
}

QMimeData *KanbanCardModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    const KanbanTask &card = m_cards.at(indexes.first().row());
    return TaskDragText::mimeData(card.taskId, card.projectId);
}

#include "moc_KanbanCardModel.cpp"

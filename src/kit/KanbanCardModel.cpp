/*
 * Keeps a column's cards and the heights worked out for them, and replaces both within one model
 * reset. A view reads the cards by row through rowCount, data and flags, and a drag takes its
 * payload from mimeData. Heights belong to cards by position alone, so m_heights has to change
 * whenever m_cards does.
 */
#include "kit/KanbanCardModel.h"

#include "kit/OrgInlineText.h"
#include "kit/TaskDragText.h"
#include "platform/Dispatch.h"

#include <QMimeData>

#include <utility>

KanbanCardModel::~KanbanCardModel()
{
    // A column of many thousands of cards is let go in the background.
    runInBackground([cards = std::move(m_cards), heights = std::move(m_heights)] {});
}

void KanbanCardModel::setCards(const QList<KanbanTask> &cards, const QList<KanbanCardHeights> &heights)
{
    beginResetModel();
    // The old cards are let go in the background: freeing many thousands of
    // them would hold the window.
    runInBackground([old = std::exchange(m_cards, cards), oldHeights = std::exchange(m_heights, {})] {});
    // m_cards already holds the new list here. A set counts only with one height per card: for 3
    // cards, a set of 2 heights is dropped, as its rows could not be matched.
    for (const KanbanCardHeights &set : heights) {
        if (set.heights.size() == m_cards.size())
            m_heights.append(set);
    }
    endResetModel();
}

std::optional<int> KanbanCardModel::knownHeight(int row, int width, const QFont &titleFont, const QFont &smallFont) const
{
    for (const KanbanCardHeights &set : m_heights) {
        // The first set that fits decides: a row outside it gives nullopt, and later sets are not
        // tried.
        if (set.fits(width, titleFont, smallFont))
            return row >= 0 && row < set.heights.size() ? std::optional<int>(set.heights.at(row)) : std::nullopt;
    }
    return std::nullopt;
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
    // An index kept from before a reset may lie past a shorter list: row 5 of 3 cards gives an
    // empty value.
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const KanbanTask &card = m_cards.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.title;
    case Qt::UserRole:
        return card.taskId;
    case Qt::ToolTipRole:
        // A card cuts a long title after its lines: the tooltip has it whole.
        return OrgInlineText::titleToolTip(card.title);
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
    // Only the first index counts, so a drag carries one card.
    const KanbanTask &card = m_cards.at(indexes.first().row());
    return TaskDragText::mimeData(card.taskId, card.projectId);
}

#include "moc_KanbanCardModel.cpp"

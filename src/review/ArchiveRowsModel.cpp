/*
 * Serves the shown entries to the list view and answers through SelectedRole whether a row is the
 * highlighted one. Entries and chosen id are set separately, so the id may name an entry that the
 * current filter hides.
 */
#include "review/ArchiveRowsModel.h"

int ArchiveRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ArchiveRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ArchivedItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return item.title;
    case SelectedRole: return !m_selectedId.isEmpty() && item.id == m_selectedId;
    default: return {};
    }
}

void ArchiveRowsModel::setItems(const QList<ArchivedItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

void ArchiveRowsModel::setSelectedId(const QString &id)
{
    m_selectedId = id;
    // Without rows there is no first or last index to report.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {SelectedRole});
}

#include "moc_ArchiveRowsModel.cpp"

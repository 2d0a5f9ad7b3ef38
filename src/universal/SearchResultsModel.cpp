#include "universal/SearchResultsModel.h"

void SearchResultsModel::setResults(const QList<SearchResult> &results)
{
    beginResetModel();
    m_results = results;
    endResetModel();
}

void SearchResultsModel::setSelectedId(const QString &id)
{
    if (id == m_selectedId)
        return;
    const int before = rowOf(m_selectedId);
    m_selectedId = id;
    const int after = rowOf(id);
    for (int row : {before, after}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

int SearchResultsModel::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (int row = 0; row < m_results.size(); ++row) {
        if (m_results.at(row).id == id)
            return row;
    }
    return -1;
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const SearchResult &result = m_results.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return result.title;
    case Qt::ToolTipRole: return result.title;
    default: return {};
    }
}

#include "moc_SearchResultsModel.cpp"

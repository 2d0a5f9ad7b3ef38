/*
 * Feeds the hits to the list view in pages while holding the whole result. m_rows is the boundary:
 * it never exceeds the number of hits, and hits beyond it have no row until showRows() moves it
 * up. The selection is kept as an id, so it outlives a new result and may name a hit without a
 * row.
 */
#include "universal/SearchResultsModel.h"

#include <algorithm>

void SearchResultsModel::setResults(const SearchHits &results)
{
    beginResetModel();
    m_results = results;
    m_rows = int(std::min<qsizetype>(m_results.size(), pageSize));
    endResetModel();
}

void SearchResultsModel::setSelectedId(const QString &id)
{
    if (id == m_selectedId)
        return;
    // The old row has to be looked up before the id is replaced, as both the row losing the
    // selection and the one gaining it need a repaint.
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
    for (int row = 0; row < m_rows; ++row) {
        if (m_results.at(row).id == id)
            return row;
    }
    return -1;
}

// Grows the rows and does not shrink them: with 250 hits, fetchMore() takes them from 100 to 200
// and then to 250, and a smaller count changes nothing.
void SearchResultsModel::showRows(int count)
{
    const int rows = int(std::min<qsizetype>(m_results.size(), count));
    if (rows <= m_rows)
        return;
    beginInsertRows({}, m_rows, rows - 1);
    m_results.prepare(rows);
    m_rows = rows;
    endInsertRows();
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

bool SearchResultsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rows < m_results.size();
}

void SearchResultsModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        showRows(m_rows + pageSize);
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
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

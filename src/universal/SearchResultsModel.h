#pragma once

#include "universal/SearchHits.h"
#include "universal/SearchResult.h"

#include <QAbstractListModel>

// The search hits as list rows, and which of them is selected (by id).
// The rows grow a page at a time as the list scrolls to its end (or a
// selection moves past them), so a query matching most tasks lays out and
// makes only the rows the user can reach.
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Rows added each time the list asks for more.
    static constexpr int pageSize = 100;

    void setResults(const SearchHits &results);
    const SearchResult &result(int row) const { return m_results.at(row); }
    void setSelectedId(const QString &id);
    QString selectedId() const { return m_selectedId; }
    bool isSelected(int row) const { return m_results.at(row).id == m_selectedId; }
    // The row of the hit with this id among the rows shown, or -1.
    int rowOf(const QString &id) const;
    // Shows at least the first `count` hits as rows.
    void showRows(int count);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    SearchHits m_results;
    int m_rows = 0;
    QString m_selectedId;
};

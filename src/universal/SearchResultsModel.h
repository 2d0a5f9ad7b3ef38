#pragma once

#include "universal/SearchResult.h"

#include <QAbstractListModel>

// The search hits as list rows, and which of them is selected (by id).
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setResults(const QList<SearchResult> &results);
    const SearchResult &result(int row) const { return m_results.at(row); }
    void setSelectedId(const QString &id);
    QString selectedId() const { return m_selectedId; }
    bool isSelected(int row) const { return m_results.at(row).id == m_selectedId; }
    int rowOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SearchResult> m_results;
    QString m_selectedId;
};

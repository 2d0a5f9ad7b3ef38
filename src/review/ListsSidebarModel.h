#pragma once

#include "review/GTDListType.h"
#include "review/ListsViewModel.h"

#include <QAbstractListModel>
#include <QList>
#include <functional>
#include <optional>

// The lists screen's sidebar: the eight lists in three groups with a rule
// between the groups, each with its count and whether it is the one shown.
// A count not yet known has no CountRole (the row shows none, not a 0); one
// whose load failed has CountFailedRole and says so in its tip.
class ListsSidebarModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { CountRole = Qt::UserRole + 1, SelectedRole, HighlightRole, SeparatorRole, CountFailedRole };

    explicit ListsSidebarModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The list of a row; nothing for a separator.
    std::optional<GTDListType> listAt(int row) const;
    int rowOf(GTDListType type) const;
    void setCounts(std::function<ListsViewModel::Figure(GTDListType)> count);
    void setSelected(std::optional<GTDListType> type);

private:
    QList<std::optional<GTDListType>> m_rows;
    std::function<ListsViewModel::Figure(GTDListType)> m_count;
    std::optional<GTDListType> m_selected;
};

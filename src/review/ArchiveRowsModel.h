#pragma once

#include "review/ArchivedItem.h"

#include <QAbstractListModel>
#include <QList>

// The archive entries the screen shows (already filtered), one row each,
// and which entry is highlighted (by id, so it survives a reload).
class ArchiveRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setItems(const QList<ArchivedItem> &items);
    const QList<ArchivedItem> &items() const { return m_items; }
    const ArchivedItem &item(int row) const { return m_items.at(row); }
    void setSelectedId(const QString &id);
    QString selectedId() const { return m_selectedId; }

private:
    QList<ArchivedItem> m_items;
    QString m_selectedId;
};

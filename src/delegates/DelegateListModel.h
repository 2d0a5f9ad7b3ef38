#pragma once

#include "data/Delegate.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The rows of the delegates sidebar: one per delegate, with its unread count.
class DelegateListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, AreaRole, HasAreaRole, ProjectCountRole, UnreadRole, IdRole };

    explicit DelegateListModel(QObject *parent = nullptr);

    void setDelegates(const QList<Delegate> &delegates, const QHash<QString, qint64> &unreadCounts);
    const Delegate &delegateAt(int row) const { return m_delegates.at(row); }
    // The row of the delegate with this id; -1 when none.
    int rowOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Delegate> m_delegates;
    QHash<QString, qint64> m_unread;
};

#include "delegates/DelegateListModel.h"

#include "delegates/DelegateRules.h"

DelegateListModel::DelegateListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DelegateListModel::setDelegates(const QList<Delegate> &delegates, const QHash<QString, qint64> &unreadCounts)
{
    beginResetModel();
    m_delegates = delegates;
    m_unread = unreadCounts;
    endResetModel();
}

int DelegateListModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_delegates.size(); ++row) {
        if (m_delegates.at(row).id == id)
            return row;
    }
    return -1;
}

int DelegateListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_delegates.size());
}

QVariant DelegateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_delegates.size())
        return {};
    const Delegate &delegate = m_delegates.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return delegate.name;
    case AreaRole:
        return DelegateRules::areaOf(delegate).value_or(QString());
    case HasAreaRole:
        return DelegateRules::areaOf(delegate).has_value();
    case ProjectCountRole:
        return qint64(delegate.projectIds.size());
    case UnreadRole:
        return m_unread.value(delegate.id, 0);
    case IdRole:
        return delegate.id;
    default:
        return {};
    }
}

#include "moc_DelegateListModel.cpp"

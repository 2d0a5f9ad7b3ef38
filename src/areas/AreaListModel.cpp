/*
 * Serves a list of areas as flat rows and turns a drag of one row onto another into a request.
 * setAreas() swaps the whole list under a model reset, while setSelectedId() repaints just the
 * rows concerned. A drop goes from mimeData(), which packs the dragged id, through dropMimeData()
 * to dropArea(), which emits moveRequested() and leaves m_areas as it was.
 */
#include "areas/AreaListModel.h"

#include <QMimeData>

AreaListModel::AreaListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void AreaListModel::setAreas(const QList<AreaInfo> &areas)
{
    beginResetModel();
    m_areas = areas;
    endResetModel();
}

void AreaListModel::setSelectedId(const QString &id)
{
    // The old row has to be looked up before m_selectedId changes. The row losing the mark and the
    // one gaining it are both repainted; an id without a row gives -1 and is passed over.
    const int before = rowOf(m_selectedId);
    m_selectedId = id;
    const int after = rowOf(id);
    for (int row : {before, after})
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
}

int AreaListModel::rowOf(const QString &id) const
{
    for (int i = 0; i < m_areas.size(); ++i)
        if (m_areas.at(i).id == id)
            return i;
    return -1;
}

int AreaListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no nested rows, so a valid parent counts zero.
    return parent.isValid() ? 0 : int(m_areas.size());
}

QVariant AreaListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_areas.size())
        return {};
    const AreaInfo &area = m_areas.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return area.name;
    case AreaRole: return QVariant::fromValue(area);
    // A null id selects nothing. Without that test an area with an empty id would match, since
    // null and empty strings compare equal.
    case SelectedRole: return !m_selectedId.isNull() && area.id == m_selectedId;
    default: return {};
    }
}

Qt::ItemFlags AreaListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList AreaListModel::mimeTypes() const
{
    return {QString::fromLatin1(mimeType)};
}

QMimeData *AreaListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    const QString id = m_areas.at(indexes.first().row()).id;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(mimeType), id.toUtf8());
    mime->setText(id);
    return mime;
}

Qt::DropActions AreaListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions AreaListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

bool AreaListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent) const
{
    // A valid parent means the drop is on a row; a drop between rows is refused.
    return data && data->hasFormat(QString::fromLatin1(mimeType)) && parent.isValid();
}

bool AreaListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const QString fromId = QString::fromUtf8(data->data(QString::fromLatin1(mimeType)));
    dropArea(fromId, m_areas.at(parent.row()).id);
    // The model's rows are replaced by the view model's new list, never
    // removed by the view: report no move.
    return false;
}

bool AreaListModel::dropArea(const QString &fromId, const QString &toId)
{
    if (fromId == toId || rowOf(fromId) < 0 || rowOf(toId) < 0)
        return false;
    Q_EMIT moveRequested(fromId, toId);
    return true;
}

#include "moc_AreaListModel.cpp"

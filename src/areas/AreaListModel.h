#pragma once

#include "data/AreaInfo.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the areas sidebar. A row drags its area's id under a private
// type (taken only from this process); dropping it on another row asks for
// the move, dropping it on itself does nothing.
class AreaListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr const char *mimeType = "application/x-tarsel-area";
    enum Role { AreaRole = Qt::UserRole + 1, SelectedRole };

    explicit AreaListModel(QObject *parent = nullptr);

    void setAreas(const QList<AreaInfo> &areas);
    const QList<AreaInfo> &areas() const { return m_areas; }
    void setSelectedId(const QString &id);
    int rowOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // What a drop of `fromId` on the row of `toId` does: asks for the move
    // unless the two are the same or `fromId` is no area of the list.
    bool dropArea(const QString &fromId, const QString &toId);

Q_SIGNALS:
    void moveRequested(const QString &fromId, const QString &toId);

private:
    QList<AreaInfo> m_areas;
    QString m_selectedId;
};

Q_DECLARE_METATYPE(AreaInfo)

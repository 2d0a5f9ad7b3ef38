#pragma once

#include "data/AreaInfo.h"
#include "data/Delegate.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The areas list of the areas screen: one AreaInfo per configured area with
// its open-project count and delegate, in ascending sort order, then the
// unread mail of each area's delegate folders filled in by a second pass.
// Loads run in the background and carry a generation number: only the
// newest load publishes, so a slow older reply never overwrites a newer one.
// Reordering publishes the new order at once, stores every area's new sort
// order in halvornd's configuration, saves it and announces the change.
class AreasViewModel : public QObject
{
    Q_OBJECT
public:
    using DelegateLookup = std::function<std::optional<Delegate>(const QString &areaId)>;

    explicit AreasViewModel(QObject *parent = nullptr);

    const QList<AreaInfo> &areas() const { return m_areas; }
    bool isLoading() const { return m_isLoading; }
    // Whether the newest load got no list of areas from halvornd; its list
    // is then empty, which says nothing about the areas the user has.
    bool loadFailed() const { return m_loadFailed; }

    void loadAreas(bool forceRefresh = false);
    // Moves one area to the place of another; false (and nothing sent) when
    // either id is not in the list or both are the same.
    bool reorderArea(const QString &fromId, const QString &toId);

    // The list for the configured areas and the project rows (no rows: every
    // count 0), sorted stably by sort order.
    static QList<AreaInfo> build(const QJsonArray &configAreas, const QJsonArray &projects,
                                 const DelegateLookup &delegateForArea);
    // The list with the area `fromId` taken out and put in at the index
    // `toId` had; nothing when either is missing or they are the same.
    static std::optional<QList<AreaInfo>> reordered(const QList<AreaInfo> &areas, const QString &fromId,
                                                    const QString &toId);

Q_SIGNALS:
    void changed();
    void loadingChanged(bool loading);
    // A reorder was refused part-way; the list is reloaded from halvornd.
    void reorderFailed(const QString &error);

private:
    void publish(const QList<AreaInfo> &areas);
    void loadUnreadCounts(quint64 generation);

    QList<AreaInfo> m_areas;
    bool m_isLoading = false;
    bool m_loadFailed = false;
    quint64 m_generation = 0;
};

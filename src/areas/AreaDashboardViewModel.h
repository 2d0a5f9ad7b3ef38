#pragma once

#include "areas/DashboardData.h"
#include "data/Delegate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// The data of one area's dashboard. loadFromCacheSync() paints at once the
// dashboard last assembled for the area when nothing was written since
// (the GUI thread never reads or assembles the lists); load() reads and
// assembles in the background and publishes on the GUI thread. Every load carries a
// generation number and only the newest publishes, so switching areas
// quickly never shows another area's data.
class AreaDashboardViewModel : public QObject
{
    Q_OBJECT
public:
    explicit AreaDashboardViewModel(QObject *parent = nullptr);

    const DashboardData &data() const { return m_data; }
    const QList<Delegate> &delegates() const { return m_delegates; }
    // The unread mail in each delegate's linked folders, by delegate id;
    // counted in the background by load(), 0 until then.
    qint64 unreadCount(const QString &delegateId) const { return m_unread.value(delegateId); }
    qint64 maxWeeklyCount() const { return m_maxWeeklyCount; }
    const QString &lastLoadedAreaId() const { return m_lastLoadedAreaId; }
    // True from a load's start until its publication.
    bool isLoading() const { return m_pending > 0; }
    // Whether the area's data has been published once: until then its
    // figures are not known (data() holds no figures of it, only zeros).
    bool hasData() const { return m_hasData; }
    // The newest load could not read the area's data: its figures are not
    // known (data() holds those of the load before, if any).
    bool loadFailed() const { return m_failed; }

    void loadFromCacheSync(const QString &areaId, int statsWeeks);
    // Goes past the read cache when forced or when the area differs from the
    // one loaded last.
    void load(const QString &areaId, int statsWeeks, bool forceRefresh = false);

Q_SIGNALS:
    void changed();

private:
    void publish(const DashboardData &data);
    void publishDelegates(const QString &areaId);

    DashboardData m_data;
    QList<Delegate> m_delegates;
    QHash<QString, qint64> m_unread;
    qint64 m_maxWeeklyCount = 1;
    QString m_lastLoadedAreaId;
    QString m_delegatesAreaId;   // the area m_delegates belong to
    quint64 m_generation = 0;
    int m_pending = 0;
    bool m_hasData = false;
    bool m_failed = false;
};

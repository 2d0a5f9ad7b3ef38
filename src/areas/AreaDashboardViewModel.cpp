#include "areas/AreaDashboardViewModel.h"

#include "areas/AreaDashboardAssembly.h"
#include "data/DelegateStore.h"
#include "data/GTDCache.h"
#include "platform/Dispatch.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

AreaDashboardViewModel::AreaDashboardViewModel(QObject *parent)
    : QObject(parent)
{
}

void AreaDashboardViewModel::publishDelegates(const QString &areaId)
{
    DelegateStore &store = DelegateStore::shared();
    m_delegatesAreaId = areaId;
    m_delegates = store.getDelegatesForArea(areaId);
    if (store.hasLoaded())
        return;
    // The store's first load runs in the background; its delegates follow.
    store.whenLoaded(this, [this, areaId] {
        if (areaId != m_delegatesAreaId)
            return;
        m_delegates = DelegateStore::shared().getDelegatesForArea(areaId);
        Q_EMIT changed();
    });
}

void AreaDashboardViewModel::publish(const DashboardData &data)
{
    m_data = data;
    m_hasData = true;
    m_failed = false;
    m_maxWeeklyCount = data.maxWeeklyCount();
    Q_EMIT changed();
}

namespace {

// The dashboards assembled last, by area and statistic span, with the read
// cache's generation of the task list when their reads were sent: a
// dashboard made again for an area paints from here at once while nothing
// was written since. GUI thread only.
struct KeptDashboard {
    quint64 generation = 0;
    QDateTime madeAt;
    DashboardData data;
};

QHash<QPair<QString, int>, KeptDashboard> &keptDashboards()
{
    static QHash<QPair<QString, int>, KeptDashboard> kept;
    return kept;
}

const QString &dashboardTasksKey()
{
    static const QString key = QStringLiteral("gtd:tasks");
    return key;
}

// As long as the read cache keeps the task list.
constexpr qint64 keptDashboardMs = 10000;

} // namespace

void AreaDashboardViewModel::loadFromCacheSync(const QString &areaId, int statsWeeks)
{
    publishDelegates(areaId);
    // The GUI thread never reads or assembles the lists: it paints only a
    // dashboard already assembled for the area since the last write.
    // Anything else waits for load().
    const auto kept = keptDashboards().constFind({areaId, statsWeeks});
    if (kept == keptDashboards().cend() || kept->generation != GTDCache::shared().generation(dashboardTasksKey())
        || kept->madeAt.msecsTo(QDateTime::currentDateTimeUtc()) > keptDashboardMs) {
        Q_EMIT changed();
        return;
    }
    ++m_generation; // an older load in flight must not overwrite this paint
    publish(kept->data);
    m_lastLoadedAreaId = areaId;
}

void AreaDashboardViewModel::load(const QString &areaId, int statsWeeks, bool forceRefresh)
{
    publishDelegates(areaId);
    const bool areaChanged = areaId != m_lastLoadedAreaId;
    m_lastLoadedAreaId = areaId;
    const quint64 generation = ++m_generation;
    const bool force = forceRefresh || areaChanged;
    ++m_pending;
    Q_EMIT changed();
    QPointer<AreaDashboardViewModel> self(this);
    const QList<Delegate> delegates = m_delegates;
    runInBackground([self, areaId, statsWeeks, force, generation, delegates] {
        const quint64 readGeneration = GTDCache::shared().generation(dashboardTasksKey());
        const std::optional<DashboardData> data = AreaDashboardAssembly::fetch(areaId, statsWeeks, force);
        QHash<QString, qint64> unread;
        for (const Delegate &delegate : delegates)
            if (!delegate.imapFolderIds.isEmpty())
                unread.insert(delegate.id, DelegateStore::shared().getUnreadCount(delegate));
        runOnMain(self, [self, data, generation, unread, areaId, statsWeeks, readGeneration] {
            if (data)
                keptDashboards().insert({areaId, statsWeeks},
                                        KeptDashboard{readGeneration, QDateTime::currentDateTimeUtc(), *data});
            if (!self)
                return;
            --self->m_pending;
            if (generation != self->m_generation) {
                Q_EMIT self->changed();
                return;
            }
            self->m_unread = unread;
            if (data) {
                self->publish(*data);
            } else {
                self->m_failed = true;
                Q_EMIT self->changed();
            }
        });
    });
}

#include "moc_AreaDashboardViewModel.cpp"

#include "areas/AreaDashboardViewModel.h"

#include "areas/AreaDashboardAssembly.h"
#include "data/DelegateStore.h"
#include "data/GTDCache.h"
#include "platform/Dispatch.h"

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
    m_maxWeeklyCount = data.maxWeeklyCount();
    Q_EMIT changed();
}

void AreaDashboardViewModel::loadFromCacheSync(const QString &areaId, int statsWeeks)
{
    publishDelegates(areaId);
    // Every read of the paint must already be cached: the GUI thread never
    // waits on a daemon. Anything else waits for load().
    GTDCache &cache = GTDCache::shared();
    const auto tasks = cache.get(QStringLiteral("gtd:tasks"));
    const auto projects = cache.get(QStringLiteral("gtd:projects"));
    const auto config = cache.get(QStringLiteral("gtd:config"));
    const auto archived = cache.get(QStringLiteral("gtd:archived"));
    if (!tasks || !projects || !config || !archived) {
        Q_EMIT changed();
        return;
    }
    AreaDashboardAssembly::Inputs in;
    in.tasks = tasks->toArray();
    in.projects = projects->toArray();
    in.config = config->toObject();
    in.archived = archived->toArray();
    if (!AreaDashboardAssembly::linkedCalendars(in.config, areaId).isEmpty()) {
        const auto events = cache.get(QStringLiteral("bridge:calendar:14:14"));
        if (!events) {
            Q_EMIT changed();
            return;
        }
        in.events = events->toArray();
    }
    ++m_generation; // an older load in flight must not overwrite this paint
    publish(AreaDashboardAssembly::assemble(in, areaId, statsWeeks, QDateTime::currentDateTime(),
                                            QLocale::system().firstDayOfWeek()));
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
        const DashboardData data = AreaDashboardAssembly::fetch(areaId, statsWeeks, force);
        QHash<QString, qint64> unread;
        for (const Delegate &delegate : delegates)
            if (!delegate.imapFolderIds.isEmpty())
                unread.insert(delegate.id, DelegateStore::shared().getUnreadCount(delegate));
        runOnMain(self, [self, data, generation, unread] {
            if (!self)
                return;
            --self->m_pending;
            if (generation != self->m_generation) {
                Q_EMIT self->changed();
                return;
            }
            self->m_unread = unread;
            self->publish(data);
        });
    });
}

#include "moc_AreaDashboardViewModel.cpp"

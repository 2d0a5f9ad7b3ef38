#include "data/DeletionCleanupService.h"

#include "data/DelegateStore.h"

#include <QDebug>

QString DeletionCleanupService::cleanupAreaRename(const QString &oldId, const QString &newId)
{
    return cleanupAreaRename(oldId, newId, DelegateStore::shared());
}

QString DeletionCleanupService::cleanupAreaRename(const QString &oldId, const QString &newId, DelegateStore &store)
{
    const QString change = oldId + QStringLiteral(" \u2192 ") + newId;
    qInfo().noquote() << QStringLiteral("[Cleanup] \U0001F504 Area rename cleanup started: ") + change;
    // Only the area goes: the cache's copy of a delegate's other members may
    // be older than halvornd's (another writer) or a change not yet taken.
    for (const Delegate &delegate : store.getAllDelegates()) {
        if (!delegate.areaId || *delegate.areaId != oldId)
            continue;
        store.setDelegateArea(delegate.id, newId);
    }
    qInfo().noquote() << QStringLiteral("[Cleanup] \u2705 Area rename cleanup complete: ") + change;
    return QStringLiteral("Area rename cleanup complete");
}

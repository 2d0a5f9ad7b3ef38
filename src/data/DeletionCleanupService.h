#pragma once

#include <QString>

class DelegateStore;

// Carries a change of an area's id over to the delegates of that area, so
// they stay attached to it after the settings window renamed it.
class DeletionCleanupService
{
public:
    // Every cached delegate whose area is `oldId`, in name order, gets
    // `newId` through the store (which patches its cache at once and sends
    // only the area to halvornd on its own queue); nothing here waits for
    // halvornd. Always "Area rename cleanup complete".
    static QString cleanupAreaRename(const QString &oldId, const QString &newId);
    static QString cleanupAreaRename(const QString &oldId, const QString &newId, DelegateStore &store);
};

#pragma once

#include "review/ArchivedItem.h"

#include <QList>
#include <QString>

#include <optional>

// The archive as halvornd keeps it: listing its entries and putting one
// back into the active files. Both calls block for one request; run them
// off the main thread.
class ArchiveManager
{
public:
    // In halvornd's order; nothing (and logged) when the reply is missing or
    // is not a list of objects.
    static std::optional<QList<ArchivedItem>> listArchive();
    // Through GTDOps, so the read cache is emptied and gtdDataDidChange
    // posted; false when halvornd did not restore the entry.
    static bool restoreItem(const QString &taskId);
};

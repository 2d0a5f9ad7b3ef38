#pragma once

#include "review/ArchivedItem.h"

#include <QDate>
#include <QList>
#include <QString>

// The kind segments of the archive screen and the search over its entries.
enum class ArchiveFilter { all, tasks, projects };

namespace ArchiveFilters {
const QList<ArchiveFilter> &all();
QString rawValue(ArchiveFilter filter);
QString displayName(ArchiveFilter filter);
// The entries of that kind whose title or area contains the search text
// (case-insensitive, as typed, not trimmed), in their order.
QList<ArchivedItem> filteredItems(const QList<ArchivedItem> &items, ArchiveFilter filter, const QString &searchText);
// The day an entry was archived: halvornd's instant read as a local day,
// else the first yyyy-MM-dd run of the text, else the text unchanged.
QString formatDate(const QString &archivedAt);
} // namespace ArchiveFilters

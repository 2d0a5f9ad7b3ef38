/*
 * Turns halvornd's archive reply into ArchivedItem values and passes restores on to GTDOps,
 * keeping no state of its own.
 */
#include "review/ArchiveManager.h"

#include "data/InfoLog.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "review/AgendaRules.h"

std::optional<QList<ArchivedItem>> ArchiveManager::listArchive()
{
    const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("list_archive"));
    // A missing reply and one of the wrong shape both end as nullopt, not as an empty list, so the
    // caller can tell a failure from an empty archive.
    const auto rows = data ? AgendaRules::objectRows(*data) : std::nullopt;
    if (!rows) {
        InfoLog::log(QStringLiteral("[ArchiveManager] No data from list_archive"));
        return std::nullopt;
    }
    QList<ArchivedItem> items;
    items.reserve(rows->size());
    for (const QJsonValue &row : *rows)
        items.append(ArchivedItem::fromJson(row.toObject()));
    InfoLog::log(QStringLiteral("[ArchiveManager] Got %1 archived items").arg(items.size()));
    return items;
}

bool ArchiveManager::restoreItem(const QString &taskId)
{
    return GTDOps::shared().restoreFromArchive(taskId);
}

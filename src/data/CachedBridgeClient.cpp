/*
 * Serves a calendar window from the shared cache or else from one bridge query, and lets only a
 * list of objects through on either path.
 */
#include "data/CachedBridgeClient.h"

#include "data/BridgeClient.h"
#include "data/GTDCache.h"
#include "data/ReplyShapes.h"

std::optional<QJsonArray> CachedBridgeClient::calendarEvents(int daysBack, int daysAhead, bool forceRefresh)
{
    GTDCache &cache = GTDCache::shared();
    const QString key = QStringLiteral("bridge:calendar:%1:%2").arg(daysBack).arg(daysAhead);
    if (!forceRefresh) {
        if (auto hit = cache.get(key); hit && ReplyShapes::isListOfObjects(*hit))
            return hit->toArray();
    }
    // Read before the query goes out, so that setIfCurrent can tell whether the entry was
    // invalidated meanwhile; such events still reach this caller but are not stored for later
    // ones.
    const quint64 generation = cache.generation(key);
    const auto reply = BridgeClient::query(
        QStringLiteral("calendar"), QStringLiteral("events"),
        QJsonObject{{QStringLiteral("days_back"), daysBack}, {QStringLiteral("days_ahead"), daysAhead}});
    if (!reply)
        return std::nullopt;
    const QJsonValue data = reply->value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue events = data.toObject().value(QStringLiteral("events"));
    if (!ReplyShapes::isListOfObjects(events))
        return std::nullopt;
    cache.setIfCurrent(key, events, 30.0, generation);
    return events.toArray();
}

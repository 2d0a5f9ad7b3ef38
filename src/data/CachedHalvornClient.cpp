/*
 * Each public read hands a cache key, a request, a lifetime in seconds and a shape check to
 * cachedRead, which does the work. That function tries the cache, then joins a read of the same
 * key already under way, and only then sends a request of its own. The reply is normalised,
 * checked, stored and at last passed to the callers that joined. The table of reads under way is
 * shared by the threads behind one mutex, which is not held while a request runs or a caller
 * waits.
 */
#include "data/CachedHalvornClient.h"

#include "data/CompactRows.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/HalvornWriteScope.h"
#include "data/ReplyShapes.h"

#include <QHash>

#include <future>
#include <mutex>

namespace {

bool isObject(const QJsonValue &value)
{
    return value.isObject();
}

using CachedReply = std::optional<QJsonValue>;

// The reads on their way to halvornd, by cache key.
struct InFlightRead
{
    quint64 generation = 0; // the cache entry's generation when it was sent
    // Tells this read from a later one under the same key; the generation cannot serve for that in
    // the table once an entry has been replaced.
    quint64 serial = 0;
    std::shared_future<CachedReply> reply;
};

std::mutex g_readsInFlightLock;
QHash<QString, InFlightRead> g_readsInFlight;
quint64 g_readSerial = 0;

CachedReply cachedRead(const QString &key, const HalvornRequest &request, double ttl, bool forceRefresh,
                 bool (*shapeOk)(const QJsonValue &), CachedReply (*normalise)(const QJsonValue &) = nullptr)
{
    GTDCache &cache = GTDCache::shared();
    // Forcing skips only the cached value; the call may still join a read already under way.
    if (!forceRefresh) {
        if (auto hit = cache.get(key); hit && shapeOk(*hit))
            return hit;
    }
    const quint64 generation = cache.generation(key);
    std::promise<CachedReply> promise;
    std::shared_future<CachedReply> joined;
    quint64 serial = 0;
    {
        std::lock_guard lock(g_readsInFlightLock);
        const auto it = g_readsInFlight.constFind(key);
        if (it != g_readsInFlight.constEnd() && it->generation == generation) {
            joined = it->reply;
        } else {
            serial = ++g_readSerial;
            g_readsInFlight.insert(key, InFlightRead{generation, serial, promise.get_future().share()});
        }
    }
    // Waits outside the lock, so reads of other keys go on meanwhile. A failed read is shared too:
    // those who joined get nothing and do not try again.
    if (joined.valid())
        return joined.get();
    auto value = [&request] {
        // A read changes nothing: it goes without the id of a write scope, so
        // halvornd never answers it from memory with an earlier try's data.
        HalvornWriteScope::Outside read;
        return HalvornClient::query(request);
    }();
    // Normalising comes before the check, since the compact form is an object and would fail the
    // list check that its converted rows pass.
    if (value && normalise)
        value = normalise(*value);
    if (value && !shapeOk(*value))
        value.reset();
    if (value)
        cache.setIfCurrent(key, *value, ttl, generation);
    {
        // The value is stored before the entry goes, so a call that starts after the removal can
        // find it in the cache.
        std::lock_guard lock(g_readsInFlightLock);
        const auto it = g_readsInFlight.constFind(key);
        // If this read has serial 7 and a write led a later call to insert serial 8, the entry
        // stays, because newer callers still need to join it.
        if (it != g_readsInFlight.constEnd() && it->serial == serial)
            g_readsInFlight.erase(it);
    }
    promise.set_value(value);
    return value;
}

CachedReply compactObjects(const QJsonValue &value)
{
    const auto objects = CompactRows::objects(value);
    if (!objects)
        return std::nullopt;
    return QJsonValue(*objects);
}

std::optional<QJsonArray> asList(const std::optional<QJsonValue> &value)
{
    if (!value)
        return std::nullopt;
    return value->toArray();
}

} // namespace

std::optional<QJsonArray> CachedHalvornClient::tasks(bool forceRefresh)
{
    return asList(cachedRead(QStringLiteral("gtd:tasks"), HalvornRequest::tasks(), 10.0, forceRefresh,
                             &ReplyShapes::isListOfObjects));
}

std::optional<QJsonArray> CachedHalvornClient::projects(bool forceRefresh)
{
    return asList(cachedRead(QStringLiteral("gtd:projects"), HalvornRequest::projects(), 15.0,
                             forceRefresh, &ReplyShapes::isListOfObjects));
}

std::optional<QJsonArray> CachedHalvornClient::projectSummaries(bool forceRefresh)
{
    static const QStringList fields{QStringLiteral("task_id"), QStringLiteral("id"), QStringLiteral("title"),
                                    QStringLiteral("state"), QStringLiteral("area"), QStringLiteral("area_id"),
                                    QStringLiteral("file"), QStringLiteral("line"), QStringLiteral("project"),
                                    QStringLiteral("properties.EVERGREEN")};
    const HalvornRequest request =
        HalvornRequest::gtd(QStringLiteral("projects"), QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(fields)}});
    // The key differs from that of projects(), or its callers could be given these reduced
    // objects.
    return asList(cachedRead(QStringLiteral("gtd:projects:summaries"), request, 15.0, forceRefresh,
                             &ReplyShapes::isListOfObjects, &compactObjects));
}

std::optional<QJsonObject> CachedHalvornClient::config(bool forceRefresh)
{
    const auto value = cachedRead(QStringLiteral("gtd:config"), HalvornRequest::configGet(), 60.0,
                                  forceRefresh, &isObject);
    if (!value)
        return std::nullopt;
    return value->toObject();
}

std::optional<QJsonArray> CachedHalvornClient::archived(bool forceRefresh)
{
    return asList(cachedRead(QStringLiteral("gtd:archived"), HalvornRequest::archived(), 60.0,
                             forceRefresh, &ReplyShapes::isListOfObjects));
}

std::optional<QJsonArray> CachedHalvornClient::configAreas(bool forceRefresh)
{
    return asList(cachedRead(QStringLiteral("gtd:config:areas"), HalvornRequest::configAreasList(), 60.0,
                             forceRefresh, &ReplyShapes::isListOfObjects));
}

#include "data/CachedHalvornClient.h"

#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/ReplyShapes.h"

namespace {

bool isObject(const QJsonValue &value)
{
    return value.isObject();
}

std::optional<QJsonValue> cachedRead(const QString &key, const HalvornRequest &request, double ttl,
                                     bool forceRefresh, bool (*shapeOk)(const QJsonValue &))
{
    GTDCache &cache = GTDCache::shared();
    if (!forceRefresh) {
        if (auto hit = cache.get(key); hit && shapeOk(*hit))
            return hit;
    }
    const quint64 generation = cache.generation(key);
    const auto value = HalvornClient::query(request);
    if (!value || !shapeOk(*value))
        return std::nullopt;
    cache.setIfCurrent(key, *value, ttl, generation);
    return value;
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

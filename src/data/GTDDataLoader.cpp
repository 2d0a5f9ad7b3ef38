/*
 * Gathers several cached reads into one result on the background pool. Each load starts its side
 * reads first and only then blocks on results, so the reads overlap instead of adding up. An area
 * load is a full load narrowed by area id, plus calendar events.
 */
#include "data/GTDDataLoader.h"

#include "data/CachedBridgeClient.h"
#include "data/CachedHalvornClient.h"
#include "platform/Dispatch.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

QJsonArray ofArea(const QJsonArray &items, const QString &areaId)
{
    // An item whose "area_id" is missing or not a string reads as empty text, so it matches only
    // an empty areaId.
    QJsonArray out;
    for (const QJsonValue &item : items)
        if (item.toObject().value(QStringLiteral("area_id")).toString() == areaId)
            out.append(item);
    return out;
}

} // namespace

QFuture<GTDDataLoader::AllData> GTDDataLoader::loadAll(bool forceRefresh)
{
    return QtConcurrent::run(&backgroundPool(), [forceRefresh] {
        auto tasks = QtConcurrent::run(&backgroundPool(), [forceRefresh] { return CachedHalvornClient::tasks(forceRefresh); });
        auto projects = QtConcurrent::run(&backgroundPool(), [forceRefresh] { return CachedHalvornClient::projects(forceRefresh); });
        auto config = QtConcurrent::run(&backgroundPool(), [forceRefresh] { return CachedHalvornClient::config(forceRefresh); });
        // The fourth read runs on this worker itself, which would otherwise just wait for the
        // other three.
        auto archived = CachedHalvornClient::archived(forceRefresh);
        AllData data;
        data.tasks = tasks.result().value_or(QJsonArray());
        data.projects = projects.result().value_or(QJsonArray());
        // Unlike the lists, a missing config stays empty, so callers can tell it from an empty
        // object.
        data.config = config.result();
        data.archived = archived.value_or(QJsonArray());
        return data;
    });
}

QFuture<GTDDataLoader::AreaData> GTDDataLoader::loadAreaData(const QString &areaId, bool forceRefresh)
{
    return QtConcurrent::run(&backgroundPool(), [areaId, forceRefresh] {
        // Started before the wait on loadAll() below, so the calendar read runs alongside it.
        auto events = QtConcurrent::run(&backgroundPool(), [forceRefresh] { return CachedBridgeClient::calendarEvents(7, 28, forceRefresh); });
        const AllData all = loadAll(forceRefresh).result();
        AreaData data;
        data.tasks = ofArea(all.tasks, areaId);
        data.projects = ofArea(all.projects, areaId);
        data.config = all.config;
        data.archived = ofArea(all.archived, areaId);
        data.calendarEvents = events.result().value_or(QJsonArray());
        return data;
    });
}

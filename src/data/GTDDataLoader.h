#pragma once

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Loads what a whole-data screen needs in one go: the cached reads of
// CachedHalvornClient (and, for an area, the calendar) run side by side on
// the global pool; a read that fails gives an empty list.
class GTDDataLoader
{
public:
    struct AllData
    {
        QJsonArray tasks;
        QJsonArray projects;
        std::optional<QJsonObject> config;
        QJsonArray archived;
    };
    struct AreaData
    {
        QJsonArray tasks;     // of the area
        QJsonArray projects;  // of the area
        std::optional<QJsonObject> config;
        QJsonArray archived;  // of the area
        QJsonArray calendarEvents;
    };

    static QFuture<AllData> loadAll(bool forceRefresh = false);
    // Tasks, projects and archived items whose "area_id" is the area; the
    // calendar from a week back to four weeks ahead.
    static QFuture<AreaData> loadAreaData(const QString &areaId, bool forceRefresh = false);
};

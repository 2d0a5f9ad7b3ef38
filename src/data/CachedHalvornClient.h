#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// Read calls in front of HalvornClient that answer from GTDCache::shared()
// while an entry lives (tasks 10 s, projects 15 s, configuration, archived
// items and configured areas 60 s). A failed or malformed reply gives
// nothing and leaves the cache as it was; a reply that was in flight while a
// write emptied the cache is handed back but not stored.
class CachedHalvornClient
{
public:
    static std::optional<QJsonArray> tasks(bool forceRefresh = false);
    static std::optional<QJsonArray> projects(bool forceRefresh = false);
    static std::optional<QJsonObject> config(bool forceRefresh = false);
    static std::optional<QJsonArray> archived(bool forceRefresh = false);
    static std::optional<QJsonArray> configAreas(bool forceRefresh = false);
};

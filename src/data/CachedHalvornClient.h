#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// Read calls in front of HalvornClient that answer from GTDCache::shared()
// while an entry lives (tasks 10 s, projects 15 s, configuration, archived
// items and configured areas 60 s). A failed or malformed reply gives
// nothing and leaves the cache as it was; a reply that was in flight while a
// write emptied the cache is handed back but not stored.
//
// One request per entry at a time: a call that finds the same read already
// on its way to halvornd (since the last write emptied the cache) waits for
// that reply and shares it instead of sending a second one, forced or not.
// At start several pages ask for the task list at once; at 100,000 headings
// each copy is 100 MB of JSON to read and parse.
class CachedHalvornClient
{
public:
    static std::optional<QJsonArray> tasks(bool forceRefresh = false);
    static std::optional<QJsonArray> projects(bool forceRefresh = false);
    // The projects with only the members the home page and the task list's
    // project choices read (ids, title, state, area, file, line, enclosing
    // project, properties.EVERGREEN), asked for in halvornd's compact form
    // (CompactRows) and kept as objects with those members; 15 s.
    static std::optional<QJsonArray> projectSummaries(bool forceRefresh = false);
    static std::optional<QJsonObject> config(bool forceRefresh = false);
    static std::optional<QJsonArray> archived(bool forceRefresh = false);
    static std::optional<QJsonArray> configAreas(bool forceRefresh = false);
};

#pragma once

#include <QJsonArray>

#include <optional>

// Calendar events from halvorn-bridge, cached for 30 s under
// "bridge:calendar:<daysBack>:<daysAhead>".
class CachedBridgeClient
{
public:
    static std::optional<QJsonArray> calendarEvents(int daysBack, int daysAhead, bool forceRefresh = false);
};

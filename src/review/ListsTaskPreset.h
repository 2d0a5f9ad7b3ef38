#pragma once

#include <QString>

#include <optional>

// How the lists screen opens the tasks screen for one of its lists: a state
// to filter on, the overdue filter, and whether the filter bar shows.
struct ListsTaskPreset {
    std::optional<QString> stateFilter;
    bool overdueFilter = false;
    bool showFilterBar = true;
};

#pragma once

#include "data/filters/CalendarFilterSettings.h"
#include "data/filters/TaskFilterSettings.h"
#include "home/HomeSection.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <array>

// What the home page's rows are made of besides the loaded snapshot: the
// three filters, the folded sections, the open active projects and whether a
// load is under way. A plain value, so the rows can be built from a copy on
// any thread.
struct HomePageState {
    CalendarFilterSettings calendarFilter;
    TaskFilterSettings taskFilter = TaskFilterSettings::homeDefault();
    TaskFilterSettings projectFilter = TaskFilterSettings::homeDefault();
    // Indexed by HomeSection.
    std::array<bool, 4> collapsed{};
    QSet<QString> expandedProjects;
    bool isLoading = false;
    bool hasLoaded = true;
    QDate today;

    bool isCollapsed(HomeSection section) const { return collapsed[static_cast<size_t>(section)]; }
};

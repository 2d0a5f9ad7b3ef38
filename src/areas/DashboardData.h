#pragma once

#include "areas/AreaCalendarEvent.h"
#include "areas/DashboardProject.h"
#include "areas/WeekStat.h"

#include <QList>

// Everything one assembly of an area's dashboard yields.
struct DashboardData {
    QList<DashboardProject> projects;
    QList<DashboardTask> standaloneTasks;
    QList<AreaCalendarEvent> lastWeekEvents;
    QList<AreaCalendarEvent> thisWeekEvents;
    QList<AreaCalendarEvent> nextWeekEvents;
    QList<WeekStat> weeklyStats;
    qint64 completedTotal = 0;
    qint64 completedThisWeek = 0;
    double avgPerWeek = 0.0;

    // The largest weekly count; 1 for an empty statistic.
    qint64 maxWeeklyCount() const;
};

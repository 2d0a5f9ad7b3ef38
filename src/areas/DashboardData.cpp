/*
 * Scans the weekly statistics once for the highest count, answering early without any.
 */
#include "areas/DashboardData.h"

#include <algorithm>

qint64 DashboardData::maxWeeklyCount() const
{
    if (weeklyStats.isEmpty())
        return 1;
    qint64 largest = 0;
    for (const WeekStat &stat : weeklyStats)
        largest = std::max(largest, stat.count);
    return largest;
}

#pragma once

#include <QString>

// One bar of an area's velocity figure: the completions of one week back.
struct WeekStat {
    QString label;   // "Now", else the weeks back and "w"
    qint64 count = 0;
    bool isCurrentWeek = false;

    bool operator==(const WeekStat &) const = default;
};

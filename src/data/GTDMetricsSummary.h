#pragma once

#include <QJsonObject>

// The counts of halvornd's gtd "metrics" reply; every count 0 when missing.
struct GTDMetricsSummary {
    qint64 inbox = 0;
    qint64 next = 0;
    qint64 waiting = 0;
    qint64 scheduled = 0;
    qint64 someday = 0;
    qint64 projects = 0;
    qint64 overdue = 0;
    qint64 dueToday = 0;
    qint64 dueSoon = 0;
    qint64 focus = 0;

    static GTDMetricsSummary fromJson(const QJsonObject &object);
    bool operator==(const GTDMetricsSummary &) const = default;
};

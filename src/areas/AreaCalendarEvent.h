#pragma once

#include <QDateTime>
#include <QString>

// One event of a calendar linked to an area.
struct AreaCalendarEvent {
    QString id;
    QString title;
    QString calendar;
    QDateTime startDate;
    bool isAllDay = false;

    bool operator==(const AreaCalendarEvent &) const = default;
};

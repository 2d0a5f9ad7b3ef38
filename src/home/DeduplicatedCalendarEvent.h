#pragma once

#include "data/agenda/CalendarEvent.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One calendar row of the home page: the events that share title, start and
// end, shown once with the names of every calendar that holds them. Events
// are drawn in the standard blue, so the colours are not kept per calendar.
struct DeduplicatedCalendarEvent {
    QString id;
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    std::optional<QString> location;
    QStringList calendars;

    // The merge key: title, start and end (seconds since 1970 written as
    // floating-point numbers), joined by "|".
    static QString mergeKey(const CalendarEvent &event);
    // Groups in list order, then a stable sort by start; groups with equal
    // starts keep the order of their first events.
    static QList<DeduplicatedCalendarEvent> deduplicate(const QList<CalendarEvent> &events);
};

#pragma once

#include "data/CalendarInfo.h"
#include "data/agenda/CalendarEvent.h"
#include "data/filters/CalendarFilterSettings.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The home page's calendar requests and how their replies are read.
class HomeCalendarQuery
{
public:
    struct Request
    {
        QString command;
        std::optional<QJsonObject> params;
    };

    // "events" with "days_ahead" 7 or 30 when the filter asks for the week
    // or the month and not for today; "today" without params otherwise.
    static Request eventsRequest(const CalendarFilterSettings &filter);
    // The events of a reply, filtered by the chosen calendars and sorted by
    // start (stable); nothing when no events list came back (the bridge did
    // not answer or refused), which is not "no events".
    static std::optional<QList<CalendarEvent>> eventsFromReply(const std::optional<QJsonObject> &reply,
                                                               const CalendarFilterSettings &filter);
    // The calendars of a reply, sorted by title (plain, case-sensitive).
    static QList<CalendarInfo> calendarsFromReply(const std::optional<QJsonObject> &reply);

    // Both requests sent to halvorn-bridge (blocking).
    static std::optional<QList<CalendarEvent>> loadEvents(const CalendarFilterSettings &filter);
    static QList<CalendarInfo> loadCalendars();
};

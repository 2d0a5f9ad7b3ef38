/*
 * Builds the calendar requests for the bridge and turns the JSON replies into sorted lists. The
 * load methods chain the two steps around a blocking query, while the request and reply methods
 * work on their arguments alone. Chosen calendars are not part of the request; they are applied to
 * the events that come back.
 */
#include "home/HomeCalendarQuery.h"

#include "data/BridgeClient.h"

#include <QJsonArray>

#include <algorithm>

namespace {
// The objects of data.<key> of a bridge reply; nothing when the shape differs.
std::optional<QJsonArray> replyList(const std::optional<QJsonObject> &reply, const QString &key)
{
    if (!reply)
        return std::nullopt;
    const QJsonValue data = reply->value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue list = data.toObject().value(key);
    if (!list.isArray())
        return std::nullopt;
    return list.toArray();
}
} // namespace

HomeCalendarQuery::Request HomeCalendarQuery::eventsRequest(const CalendarFilterSettings &filter)
{
    // Today wins over the other two flags, and the week wins over the month when both are set.
    if (!filter.showTodayOnly && (filter.showNextWeekOnly || filter.showNextMonthOnly))
        return Request{QStringLiteral("events"),
                       QJsonObject{{QStringLiteral("days_ahead"), filter.showNextWeekOnly ? 7 : 30}}};
    return Request{QStringLiteral("today"), std::nullopt};
}

std::optional<QList<CalendarEvent>> HomeCalendarQuery::eventsFromReply(const std::optional<QJsonObject> &reply,
                                                                       const CalendarFilterSettings &filter)
{
    QList<CalendarEvent> events;
    const auto list = replyList(reply, QStringLiteral("events"));
    if (!list)
        return std::nullopt;
    for (const QJsonValue &value : *list) {
        // An entry that is not an object or does not parse is skipped, so one bad event does not
        // lose the rest.
        if (!value.isObject())
            continue;
        auto event = CalendarEvent::fromJson(value.toObject());
        if (!event)
            continue;
        // An empty selection lets events of every calendar through.
        if (!filter.selectedCalendarIds.isEmpty() && !filter.selectedCalendarIds.contains(event->calendarId))
            continue;
        events.append(std::move(*event));
    }
    std::stable_sort(events.begin(), events.end(), [](const auto &a, const auto &b) { return a.startDate < b.startDate; });
    return events;
}

QList<CalendarInfo> HomeCalendarQuery::calendarsFromReply(const std::optional<QJsonObject> &reply)
{
    QList<CalendarInfo> calendars;
    const auto list = replyList(reply, QStringLiteral("calendars"));
    // Unlike the events, a failed reply gives an empty list here, so callers cannot tell it from
    // having no calendars.
    if (!list)
        return calendars;
    for (const QJsonValue &value : *list)
        if (value.isObject())
            calendars.append(CalendarInfo::fromJson(value.toObject()));
    std::stable_sort(calendars.begin(), calendars.end(), [](const auto &a, const auto &b) { return a.title < b.title; });
    return calendars;
}

std::optional<QList<CalendarEvent>> HomeCalendarQuery::loadEvents(const CalendarFilterSettings &filter)
{
    const Request request = eventsRequest(filter);
    // The same filter shapes the request and sifts its reply.
    return eventsFromReply(BridgeClient::query(QStringLiteral("calendar"), request.command, request.params), filter);
}

QList<CalendarInfo> HomeCalendarQuery::loadCalendars()
{
    return calendarsFromReply(BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("calendars")));
}

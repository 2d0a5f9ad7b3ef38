/*
 * Stateless functions that decide what an agenda day holds, working on parsed JSON rows and
 * calendar events. Day and working-hour bounds are built in local time, and intervals are
 * half-open, so an event that ends where a day starts does not count as overlapping it. The
 * project checks read the raw row, leaving the stuck and considered decisions to ProjectItem,
 * while the task functions work on TaskItem.
 */
#include "review/AgendaRules.h"

#include "data/ProjectItem.h"
#include "platform/ReplyReader.h"

#include <QTime>

#include <algorithm>

namespace {
QDateTime agendaLocalAt(const QDate &day, int hour)
{
    return QDateTime(day, QTime(hour, 0), Qt::LocalTime);
}

qint64 agendaWholeMinutes(const QDateTime &from, const QDateTime &to)
{
    // The division drops part minutes: a gap of 29 min 59 s is 1799 s, gives 29 and so misses a
    // minimum of 30.
    return from.secsTo(to) / 60;
}
} // namespace

QList<CalendarEvent> AgendaRules::eventsOnDay(const QList<CalendarEvent> &events, const QDate &day)
{
    const QDateTime dayStart(day, QTime(0, 0), Qt::LocalTime);
    // The next local midnight, not 24 hours later, keeps the bound right on days when the clocks
    // change.
    const QDateTime dayEnd(day.addDays(1), QTime(0, 0), Qt::LocalTime);
    QList<CalendarEvent> result;
    for (const CalendarEvent &e : events) {
        // An event of no length at 00:00 fails the overlap test, since its end is not after the
        // day's start; this test still includes it.
        const bool startsToday = e.startDate >= dayStart && e.startDate < dayEnd;
        const bool overlaps = e.startDate < dayEnd && e.endDate > dayStart;
        if (startsToday || overlaps)
            result.append(e);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) { return a.startDate < b.startDate; });
    return result;
}

QList<FreeTimeSlot> AgendaRules::freeTimeSlots(const QList<CalendarEvent> &events, const QDate &day)
{
    if (events.isEmpty() || !day.isValid())
        return {};
    const QDateTime dayStart = agendaLocalAt(day, workStart);
    const QDateTime dayEnd = agendaLocalAt(day, workEnd);
    QList<CalendarEvent> dayEvents;
    for (const CalendarEvent &e : events)
        if (!e.isAllDay && e.startDate < dayEnd && e.endDate > dayStart)
            dayEvents.append(e);
    // The sweep below relies on start order, whatever order the caller passes.
    std::stable_sort(dayEvents.begin(), dayEvents.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) { return a.startDate < b.startDate; });

    QList<FreeTimeSlot> slots;
    QDateTime cursor = dayStart;
    // The cursor is the latest end seen so far. With events 10:00-11:00, 10:15-10:45 and
    // 11:20-12:00, the slots are 09:00-10:00 and 12:00-18:00: the nested event leaves the cursor
    // at 11:00, and the 20 minutes before 11:20 are too short.
    for (const CalendarEvent &e : dayEvents) {
        const QDateTime effectiveStart = std::max(dayStart, e.startDate);
        if (effectiveStart > cursor && agendaWholeMinutes(cursor, effectiveStart) >= minimumFreeMinutes)
            slots.append(FreeTimeSlot::make(cursor, effectiveStart));
        if (e.endDate >= cursor)
            cursor = e.endDate;
    }
    // An event running past 18:00 has moved the cursor beyond the day's end, so no last slot
    // follows.
    if (cursor < dayEnd && agendaWholeMinutes(cursor, dayEnd) >= minimumFreeMinutes)
        slots.append(FreeTimeSlot::make(cursor, dayEnd));
    return slots;
}

bool AgendaRules::isFocusProject(const QJsonObject &row)
{
    const QJsonValue focus = ReplyReader::object(row, QStringLiteral("properties")).value(QStringLiteral("FOCUS"));
    if (focus.isString() && focus.toString() == QLatin1String("t"))
        return true;
    return row.value(QStringLiteral("focus")).toBool(false) && row.value(QStringLiteral("focus")).isBool();
}

bool AgendaRules::isStuckProject(const QJsonObject &row)
{
    const auto next = ReplyReader::optionalInteger(ReplyReader::object(row, QStringLiteral("tasks")), QStringLiteral("next"));
    return ProjectItem::isStuck(ReplyReader::text(row, QStringLiteral("state")), next.value_or(0));
}

bool AgendaRules::isConsideredProject(const QJsonObject &row, const QSet<QString> &enabledLists)
{
    return ProjectItem::fromJson(row).isConsidered(enabledLists);
}

QJsonObject AgendaRules::calendarWindow(const QDate &selected, const QDate &today)
{
    // A day 3 days ago gives -3, so 3 back and 0 ahead; for today both are 0.
    const qint64 offset = today.daysTo(selected);
    return QJsonObject{{QStringLiteral("days_back"), std::max<qint64>(0, -offset)},
                       {QStringLiteral("days_ahead"), std::max<qint64>(0, offset)}};
}

QList<TaskItem> AgendaRules::tasks(const QJsonArray &rows, const std::function<bool(const TaskItem &)> &keep, int limit)
{
    QList<TaskItem> result;
    for (const QJsonValue &row : rows) {
        // The limit counts tasks kept, not rows read, and is checked before a row is converted; 0
        // gives an empty list.
        if (limit >= 0 && result.size() >= limit)
            break;
        TaskItem task = TaskItem::fromJson(row.toObject());
        if (!keep || keep(task))
            result.append(std::move(task));
    }
    return result;
}

bool AgendaRules::isCall(const TaskItem &task)
{
    return task.tags.contains(QStringLiteral("call")) || task.tags.contains(QStringLiteral("phone"));
}

int AgendaRules::daysOverdue(const std::optional<QDateTime> &deadline, const QDate &today)
{
    if (!deadline || !deadline->isValid())
        return 0;
    // The conversion comes before the time is dropped: a deadline at 23:30 UTC on the 2nd is the
    // 3rd at UTC+1, so on the 5th it is 2 days overdue, not 3.
    return int(deadline->toLocalTime().date().daysTo(today));
}

std::optional<QJsonArray> AgendaRules::objectRows(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    // An empty array passes and comes back empty, which keeps "no rows" distinct from a malformed
    // reply.
    const QJsonArray rows = value.toArray();
    for (const QJsonValue &row : rows)
        if (!row.isObject())
            return std::nullopt;
    return rows;
}

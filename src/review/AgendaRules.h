#pragma once

#include "data/TaskItem.h"
#include "data/agenda/CalendarEvent.h"
#include "data/agenda/FreeTimeSlot.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

// The agenda's rules over replies and records, free of any request: which
// events belong to a day, the free gaps of the working day, which project
// rows are focus or stuck, and the calendar window a day needs.
class AgendaRules
{
public:
    static constexpr int workStart = 9;
    static constexpr int workEnd = 18;
    static constexpr int minimumFreeMinutes = 30;

    // The events that cover any part of the local day (an event of several
    // days shows on each), timed or all-day, sorted by start (stable).
    static QList<CalendarEvent> eventsOnDay(const QList<CalendarEvent> &events, const QDate &day);
    // The gaps of at least 30 minutes between the timed events of the day's
    // working hours (09:00-18:00 local), in time order. No events at all
    // gives no slots: an unknown calendar is not a free day.
    static QList<FreeTimeSlot> freeTimeSlots(const QList<CalendarEvent> &events, const QDate &day);

    // A project row with "FOCUS" "t" in its properties, or else "focus" true.
    static bool isFocusProject(const QJsonObject &row);
    // A stuck project (ProjectItem::isStuck) by its "state" and the NEXT
    // tasks counted under "tasks" "next" (none when missing).
    static bool isStuckProject(const QJsonObject &row);
    // A project row the project lists show (ProjectItem::isConsidered):
    // not a mirrored reminder list outside `enabledLists`.
    static bool isConsideredProject(const QJsonObject &row, const QSet<QString> &enabledLists);

    // halvorn-bridge counts its window from today: the days back and ahead
    // that make it cover the selected day.
    static QJsonObject calendarWindow(const QDate &selected, const QDate &today);

    // The rows of a task reply (all must be objects) through TaskItem, those
    // the predicate keeps, at most `limit` of them (negative: no limit).
    static QList<TaskItem> tasks(const QJsonArray &rows, const std::function<bool(const TaskItem &)> &keep,
                                 int limit = -1);
    // A task of the calls to make: tagged "call" or "phone" (whole tag, case
    // as written).
    static bool isCall(const TaskItem &task);
    // Whole local calendar days from the deadline's day to `today`; 0
    // without a deadline, negative for a deadline ahead.
    static int daysOverdue(const std::optional<QDateTime> &deadline, const QDate &today);
    // The array when every member is an object; nothing otherwise.
    static std::optional<QJsonArray> objectRows(const QJsonValue &value);
};

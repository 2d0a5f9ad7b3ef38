/*
 * Merges events with equal keys into one row in a single pass, using a hash from key to row index,
 * then sorts the rows by start. A row takes its id, location and all-day flag from its first
 * event; later ones add only their calendar name.
 */
#include "home/DeduplicatedCalendarEvent.h"

#include <QHash>

#include <algorithm>

namespace {
QString secondsText(const QDateTime &time)
{
    const double seconds = static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
    QString text = QString::number(seconds, 'g', 17);
    // Whole seconds get a decimal part: 1700000000000 ms gives "1700000000.0", and 500 ms more
    // gives "1700000000.5".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

QString DeduplicatedCalendarEvent::mergeKey(const CalendarEvent &event)
{
    return event.title + QLatin1Char('|') + secondsText(event.startDate) + QLatin1Char('|')
        + secondsText(event.endDate);
}

QList<DeduplicatedCalendarEvent> DeduplicatedCalendarEvent::deduplicate(const QList<CalendarEvent> &events)
{
    QList<DeduplicatedCalendarEvent> result;
    QHash<QString, qsizetype> groupOfKey;
    for (const CalendarEvent &event : events) {
        const QString key = mergeKey(event);
        const auto found = groupOfKey.constFind(key);
        if (found != groupOfKey.cend()) {
            result[*found].calendars.append(event.calendar);
            continue;
        }
        groupOfKey.insert(key, result.size());
        result.append(DeduplicatedCalendarEvent{event.id, event.title, event.startDate, event.endDate, event.isAllDay,
                                                event.location, {event.calendar}});
    }
    // Sorting must wait until grouping is done, since it moves the rows the hash's indexes point
    // to.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto &a, const auto &b) { return a.startDate < b.startDate; });
    return result;
}

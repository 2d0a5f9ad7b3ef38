#pragma once

#include "bridge/IcsFolderStore.h"

#include <QDateTime>
#include <QList>

// One occurrence of an event: a single event, one instance of a recurring
// event (RRULE, RDATE, less EXDATE), or an override (RECURRENCE-ID).
struct EventOccurrence
{
    IcsFolderStore::Item item;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    bool recurring = false;
};

// Expands the events of a collection into their occurrences in a range,
// the way a platform calendar store answers a query: every occurrence that
// overlaps [rangeStart, rangeEnd), sorted by start.
class EventExpander
{
public:
    static QList<EventOccurrence> expand(const QList<IcsFolderStore::Item> &items,
                                         const QDateTime &rangeStart, const QDateTime &rangeEnd);

    // The event as stored: the master's (or the only component's) own times.
    static EventOccurrence stored(const QList<IcsFolderStore::Item> &itemsOfOneUid);

private:
    static EventOccurrence occurrenceOf(const IcsFolderStore::Item &item, bool recurring);
    static void expandSeries(const IcsFolderStore::Item &master, const QList<IcsFolderStore::Item> &overrides,
                             const QDateTime &rangeStart, const QDateTime &rangeEnd, QList<EventOccurrence> &out);
    static bool overlaps(const EventOccurrence &occurrence, const QDateTime &rangeStart, const QDateTime &rangeEnd);
    static bool isRecurring(icalcomponent *component);
};

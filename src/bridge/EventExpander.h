#pragma once

#include "bridge/IcsFolderStore.h"

#include <QDateTime>
#include <QList>
#include <optional>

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

// Expands events into their occurrences in a range, the way a platform
// calendar store answers a query: every occurrence that overlaps
// [rangeStart, rangeEnd), sorted by start. Single events use the instants
// read with their file; only recurring series are expanded, and only over
// the range asked for.
class EventExpander
{
public:
    // False (with a reason) when the range holds more than maxOccurrences.
    static bool expand(const QList<IcsFolderStore::Item> &items, const QDateTime &rangeStart,
                       const QDateTime &rangeEnd, QList<EventOccurrence> &out, QString *error);

    // A series' first instance that is not excluded, with the override that
    // replaces it, if any.
    struct Instance
    {
        IcsDateTime original; // as DTSTART writes it
        QDateTime instant;
        const IcsFolderStore::Item *override = nullptr;
    };
    static std::optional<Instance> firstInstance(const IcsFolderStore::Item &master,
                                                 const QList<IcsFolderStore::Item> &overrides);

    // The event an identifier names: a series' first remaining occurrence,
    // else the master's (or the only component's) own times.
    static EventOccurrence stored(const QList<IcsFolderStore::Item> &itemsOfOneUid);

    static constexpr int maxOccurrences = 20000;
    // Steps of one rule when it must be followed from its start (COUNT).
    static constexpr int maxSteps = 2000000;

private:
    static EventOccurrence occurrenceOf(const IcsFolderStore::Item &item, bool recurring);
    static bool expandSeries(const IcsFolderStore::Item &master, const QList<IcsFolderStore::Item> &overrides,
                             const QDateTime &rangeStart, const QDateTime &rangeEnd, QList<EventOccurrence> &out);
    static bool overlaps(const EventOccurrence &occurrence, const QDateTime &rangeStart, const QDateTime &rangeEnd);
};

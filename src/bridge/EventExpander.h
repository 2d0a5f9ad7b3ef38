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

// An event left out of a reply, and why (a rule with more instances in the
// range than a reply holds, or one that costs too much to follow).
struct SkippedEvent
{
    QString id;
    QString title;
    QString reason;
};

// Expands events into their occurrences in a range, the way a platform
// calendar store answers a query: every occurrence that overlaps
// [rangeStart, rangeEnd), sorted by start. Single events use the instants
// read with their file; only recurring series are expanded, and only over
// the range asked for. Events of one UID form a series: the revision with
// the highest SEQUENCE (then the latest DTSTAMP) is its main event, the
// others with a RECURRENCE-ID replace (or, with RANGE=THISANDFUTURE, move
// from there on) the instances they name.
class EventExpander
{
public:
    // False (with a reason) when the whole range holds more than
    // maxReplyOccurrences; a single series that yields too many instances or
    // costs too much is left out alone and named in `skipped`.
    static bool expand(const QList<IcsFolderStore::Item> &items, const QDateTime &rangeStart,
                       const QDateTime &rangeEnd, QList<EventOccurrence> &out, QList<SkippedEvent> *skipped,
                       QString *error);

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
    // else the main event's (or the only component's) own times.
    static EventOccurrence stored(const QList<IcsFolderStore::Item> &itemsOfOneUid);

    // A series: its main event (the latest revision) and its overrides (the
    // latest revision of each).
    struct Series
    {
        const IcsFolderStore::Item *master = nullptr;
        QList<IcsFolderStore::Item> overrides;
    };
    static Series seriesOf(const QList<IcsFolderStore::Item> &itemsOfOneUid);

    static constexpr int maxOccurrences = 20000;         // of one series in one reply
    static constexpr int maxReplyOccurrences = 100000;   // of a whole reply
    // Work is counted in the recurrence walker's steps, never in time, so
    // that a reply does not depend on how busy the machine is.
    static constexpr qint64 maxSteps = 2000000;          // of following one series
    static constexpr qint64 maxRequestSteps = 20000000;  // of expanding one request, zones' rules included

private:
    enum class SeriesEnd { Done, TooMany, TooCostly, ZoneTooCostly };
    static EventOccurrence occurrenceOf(const IcsFolderStore::Item &item, bool recurring);
    static SeriesEnd expandSeries(const Series &series, const QDateTime &rangeStart, const QDateTime &rangeEnd,
                                  qint64 requestEnd, QList<EventOccurrence> &out);
    static bool overlaps(const EventOccurrence &occurrence, const QDateTime &rangeStart, const QDateTime &rangeEnd);
};

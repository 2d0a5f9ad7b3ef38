#include "bridge/EventExpander.h"

#include "bridge/IcalTime.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {
constexpr int maxInstancesPerRule = 200000;

bool hasRecurrenceId(icalcomponent *component)
{
    return icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

// The instant a property's date-time names, with its TZID resolved in the file.
QDateTime propertyTime(icalproperty *property, icalcomponent *component)
{
    return IcalTime::toDateTime(icalproperty_get_datetime_with_component(property, component));
}

// Moves an instance onto another start, keeping the event's length (in days
// for all-day events, so a day stays a day across a daylight-saving change).
void placeAt(EventOccurrence &occurrence, const QDateTime &start, qint64 seconds, qint64 days)
{
    occurrence.start = start;
    occurrence.end = occurrence.allDay ? start.addDays(days) : start.addSecs(seconds);
}
}

bool EventExpander::isRecurring(icalcomponent *component)
{
    return icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY)
        || icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY);
}

EventOccurrence EventExpander::occurrenceOf(const IcsFolderStore::Item &item, bool recurring)
{
    EventOccurrence occurrence;
    occurrence.item = item;
    occurrence.recurring = recurring;
    icalcomponent *component = item.component;
    const icaltimetype start = icalcomponent_get_dtstart(component);
    occurrence.allDay = start.is_date;
    occurrence.start = IcalTime::toDateTime(start);
    if (icalproperty *dtend = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
        occurrence.end = propertyTime(dtend, component);
    } else if (icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype duration = icalcomponent_get_duration(component);
        occurrence.end = occurrence.start.addSecs(icaldurationtype_as_int(duration));
    } else {
        occurrence.end = occurrence.allDay ? occurrence.start.addDays(1) : occurrence.start;
    }
    if (!occurrence.end.isValid() || occurrence.end < occurrence.start)
        occurrence.end = occurrence.start;
    return occurrence;
}

bool EventExpander::overlaps(const EventOccurrence &occurrence, const QDateTime &rangeStart, const QDateTime &rangeEnd)
{
    if (occurrence.start >= rangeEnd)
        return false;
    if (occurrence.end > rangeStart)
        return true;
    return occurrence.start == occurrence.end && occurrence.start >= rangeStart;
}

EventOccurrence EventExpander::stored(const QList<IcsFolderStore::Item> &itemsOfOneUid)
{
    bool recurring = false;
    for (const IcsFolderStore::Item &item : itemsOfOneUid)
        recurring = recurring || isRecurring(item.component);
    for (const IcsFolderStore::Item &item : itemsOfOneUid)
        if (!hasRecurrenceId(item.component))
            return occurrenceOf(item, recurring);
    return occurrenceOf(itemsOfOneUid.first(), true);
}

void EventExpander::expandSeries(const IcsFolderStore::Item &master, const QList<IcsFolderStore::Item> &overrides,
                                 const QDateTime &rangeStart, const QDateTime &rangeEnd, QList<EventOccurrence> &out)
{
    icalcomponent *component = master.component;
    const EventOccurrence base = occurrenceOf(master, true);
    const qint64 seconds = base.start.secsTo(base.end);
    const qint64 days = base.allDay ? std::max<qint64>(1, base.start.date().daysTo(base.end.date())) : 0;
    const icaltimetype dtstart = icalcomponent_get_dtstart(component);

    // Instances replaced by an override or removed by EXDATE.
    QSet<qint64> skipped;
    QSet<QDate> skippedDays;
    for (const IcsFolderStore::Item &item : overrides) {
        icalproperty *rid = icalcomponent_get_first_property(item.component, ICAL_RECURRENCEID_PROPERTY);
        skipped.insert(propertyTime(rid, item.component).toSecsSinceEpoch());
    }
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype exdate = icalproperty_get_exdate(p);
        if (exdate.is_date && !dtstart.is_date)
            skippedDays.insert(QDate(exdate.year, exdate.month, exdate.day));
        else
            skipped.insert(propertyTime(p, component).toSecsSinceEpoch());
    }

    QList<QDateTime> starts;
    QList<icalproperty *> rules;
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY))
        rules.append(p);
    if (rules.isEmpty())
        starts.append(base.start); // RDATE alone: DTSTART is the first instance
    for (icalproperty *rule : rules) {
        icalrecur_iterator *iterator = icalrecur_iterator_new(icalproperty_get_rrule(rule), dtstart);
        if (!iterator)
            continue;
        for (int n = 0; n < maxInstancesPerRule; ++n) {
            icaltimetype next = icalrecur_iterator_next(iterator);
            if (icaltime_is_null_time(next))
                break;
            if (!next.is_date && !icaltime_is_utc(next))
                next.zone = dtstart.zone;
            const QDateTime start = IcalTime::toDateTime(next);
            if (!start.isValid() || start >= rangeEnd)
                break;
            starts.append(start);
        }
        icalrecur_iterator_free(iterator);
    }
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        const QDateTime start = icaltime_is_null_time(rdate.time) ? IcalTime::toDateTime(rdate.period.start)
                                                                   : propertyTime(p, component);
        if (start.isValid())
            starts.append(start);
    }

    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (const QDateTime &start : starts) {
        if (skipped.contains(start.toSecsSinceEpoch()) || skippedDays.contains(start.date()))
            continue;
        EventOccurrence occurrence = base;
        placeAt(occurrence, start, seconds, days);
        if (overlaps(occurrence, rangeStart, rangeEnd))
            out.append(occurrence);
    }
}

QList<EventOccurrence> EventExpander::expand(const QList<IcsFolderStore::Item> &items,
                                             const QDateTime &rangeStart, const QDateTime &rangeEnd)
{
    // Group by UID, keeping the order in which UIDs first appear.
    QStringList order;
    QHash<QString, QList<IcsFolderStore::Item>> byUid;
    for (const IcsFolderStore::Item &item : items) {
        if (!byUid.contains(item.uid))
            order.append(item.uid);
        byUid[item.uid].append(item);
    }

    QList<EventOccurrence> out;
    for (const QString &uid : order) {
        const QList<IcsFolderStore::Item> &group = byUid[uid];
        const IcsFolderStore::Item *master = nullptr;
        QList<IcsFolderStore::Item> overrides;
        for (const IcsFolderStore::Item &item : group) {
            if (hasRecurrenceId(item.component))
                overrides.append(item);
            else if (!master)
                master = &item;
        }
        const bool recurring = !overrides.isEmpty() || (master && isRecurring(master->component));
        if (master && isRecurring(master->component)) {
            expandSeries(*master, overrides, rangeStart, rangeEnd, out);
        } else if (master) {
            const EventOccurrence single = occurrenceOf(*master, recurring);
            if (overlaps(single, rangeStart, rangeEnd))
                out.append(single);
        }
        for (const IcsFolderStore::Item &item : overrides) {
            const EventOccurrence moved = occurrenceOf(item, true);
            if (overlaps(moved, rangeStart, rangeEnd))
                out.append(moved);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const EventOccurrence &a, const EventOccurrence &b) { return a.start < b.start; });
    return out;
}

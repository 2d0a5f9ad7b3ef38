#include "bridge/EventExpander.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <libical/ical.h>

namespace {
// A wall-clock time as one ordered number (no zone involved).
qint64 wallKey(int year, int month, int day, int hour, int minute, int second)
{
    return ((((qint64(year) * 13 + month) * 32 + day) * 24 + hour) * 60 + minute) * 60 + second;
}

qint64 wallKey(const QDateTime &naive)
{
    return wallKey(naive.date().year(), naive.date().month(), naive.date().day(), naive.time().hour(),
                   naive.time().minute(), naive.time().second());
}

icaltimetype wallOf(const IcsDateTime &value)
{
    icaltimetype t = value.isDate ? icaltime_null_date() : icaltime_null_time();
    t.year = value.date.year();
    t.month = value.date.month();
    t.day = value.date.day();
    t.is_date = value.isDate ? 1 : 0;
    if (!value.isDate) {
        t.hour = value.time.hour();
        t.minute = value.time.minute();
        t.second = value.time.second();
    }
    return t;
}

// Every exclusion of a series: EXDATE instants, EXDATE days, and the
// instants its overrides replace.
struct Exclusions
{
    QSet<qint64> instants;
    QSet<QDate> days;

    bool contains(const QDateTime &start) const
    {
        return instants.contains(start.toSecsSinceEpoch()) || days.contains(start.toLocalTime().date());
    }
};

Exclusions exclusionsOf(const CalendarEvent &master)
{
    Exclusions out;
    for (const IcsDateTime &exdate : master.exceptions) {
        if (exdate.isDate && !master.start.isDate)
            out.days.insert(exdate.date);
        else
            out.instants.insert(exdate.instant().toSecsSinceEpoch());
    }
    return out;
}

// Walks one RRULE of a series from `wallFrom` (or its start) until `visit`
// returns false or the wall time passes `wallUntil`.
template<typename Visit>
void walkRule(const CalendarEvent &master, const QByteArray &ruleText, const QDateTime &wallFrom, qint64 wallUntil,
              Visit visit)
{
    icalrecurrencetype rule = icalrecurrencetype_from_string(ruleText.constData());
    if (rule.freq == ICAL_NO_RECURRENCE)
        return;
    const icaltimetype dtstart = wallOf(master.start);
    icalrecur_iterator *iterator = icalrecur_iterator_new(rule, dtstart);
    if (!iterator)
        return;
    // Jump close to the range when the rule allows it: no COUNT, an interval
    // of one and a frequency whose instances keep DTSTART's time of day.
    const bool jumpable = rule.count == 0 && rule.interval <= 1
        && (rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE
            || rule.freq == ICAL_HOURLY_RECURRENCE || rule.freq == ICAL_DAILY_RECURRENCE
            || rule.freq == ICAL_WEEKLY_RECURRENCE);
    if (jumpable && wallFrom.isValid() && wallFrom.date() > master.start.date.addDays(7)) {
        qint64 days = master.start.date.daysTo(wallFrom.date());
        if (rule.freq == ICAL_WEEKLY_RECURRENCE)
            days -= days % 7;
        icaltimetype from = dtstart;
        const QDate date = master.start.date.addDays(days);
        from.year = date.year();
        from.month = date.month();
        from.day = date.day();
        icalrecur_iterator_set_start(iterator, from);
    }
    for (int step = 0; step < EventExpander::maxSteps; ++step) {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        if (wallKey(next.year, next.month, next.day, next.hour, next.minute, next.second) > wallUntil)
            break;
        const QDate date(next.year, next.month, next.day);
        const QTime time(next.hour, next.minute, qBound(0, next.second, 59));
        if (!date.isValid() || !time.isValid())
            continue;
        if (!visit(master.start.at(date, time)))
            break;
    }
    icalrecur_iterator_free(iterator);
}
}

EventOccurrence EventExpander::occurrenceOf(const IcsFolderStore::Item &item, bool recurring)
{
    EventOccurrence occurrence;
    occurrence.item = item;
    occurrence.recurring = recurring;
    occurrence.allDay = item.event->allDay;
    occurrence.start = item.event->startInstant;
    occurrence.end = item.event->endInstant;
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

std::optional<EventExpander::Instance> EventExpander::firstInstance(const IcsFolderStore::Item &master,
                                                                   const QList<IcsFolderStore::Item> &overrides)
{
    const CalendarEvent &event = *master.event;
    const Exclusions excluded = exclusionsOf(event);
    std::optional<Instance> best;
    auto consider = [&](const IcsDateTime &value) {
        const QDateTime instant = value.instant();
        if (!instant.isValid() || excluded.contains(instant))
            return true;
        if (!best || instant < best->instant)
            best = Instance{value, instant, nullptr};
        return false; // a rule's first instance not excluded is its earliest
    };
    if (event.rules.isEmpty())
        consider(event.start);
    for (const QByteArray &rule : event.rules)
        walkRule(event, rule, QDateTime(), std::numeric_limits<qint64>::max(), consider);
    for (const IcsDateTime &rdate : event.dates)
        consider(rdate);
    if (best) {
        for (const IcsFolderStore::Item &item : overrides)
            if (item.event->recurrenceId.instant() == best->instant)
                best->override = &item;
    }
    return best;
}

EventOccurrence EventExpander::stored(const QList<IcsFolderStore::Item> &itemsOfOneUid)
{
    const IcsFolderStore::Item *master = nullptr;
    QList<IcsFolderStore::Item> overrides;
    for (const IcsFolderStore::Item &item : itemsOfOneUid) {
        if (item.event->isOverride)
            overrides.append(item);
        else if (!master)
            master = &item;
    }
    if (!master)
        return occurrenceOf(itemsOfOneUid.first(), true);
    if (!master->event->recurs())
        return occurrenceOf(*master, !overrides.isEmpty());
    const std::optional<Instance> first = firstInstance(*master, overrides);
    if (!first)
        return occurrenceOf(*master, true);
    if (first->override)
        return occurrenceOf(*first->override, true);
    EventOccurrence occurrence = occurrenceOf(*master, true);
    occurrence.start = first->instant;
    occurrence.end = occurrence.allDay
        ? first->original.at(first->original.date.addDays(master->event->lengthDays), {}).instant()
        : first->instant.addSecs(master->event->lengthSeconds);
    return occurrence;
}

bool EventExpander::expandSeries(const IcsFolderStore::Item &master, const QList<IcsFolderStore::Item> &overrides,
                                 const QDateTime &rangeStart, const QDateTime &rangeEnd, QList<EventOccurrence> &out)
{
    const CalendarEvent &event = *master.event;
    Exclusions excluded = exclusionsOf(event);
    for (const IcsFolderStore::Item &item : overrides)
        excluded.instants.insert(item.event->recurrenceId.instant().toSecsSinceEpoch());

    // Wall-clock bounds wide enough for any zone offset and the event's length.
    const qint64 margin = 2 * 86400 + std::max<qint64>(event.lengthSeconds, event.lengthDays * 86400);
    const QDateTime wallFrom = QDateTime(rangeStart.toUTC().date(), rangeStart.toUTC().time(), Qt::UTC).addSecs(-margin);
    const QDateTime wallTo = QDateTime(rangeEnd.toUTC().date(), rangeEnd.toUTC().time(), Qt::UTC).addSecs(2 * 86400);
    const qint64 fromKey = wallKey(wallFrom);

    QList<IcsDateTime> starts;
    bool tooMany = false;
    auto collect = [&](const IcsDateTime &value) {
        if (wallKey(value.date.year(), value.date.month(), value.date.day(), value.time.hour(), value.time.minute(),
                    value.time.second()) < fromKey)
            return true;
        starts.append(value);
        if (starts.size() > maxOccurrences) {
            tooMany = true;
            return false;
        }
        return true;
    };
    if (event.rules.isEmpty())
        starts.append(event.start); // RDATE alone: DTSTART is the first instance
    for (const QByteArray &rule : event.rules)
        walkRule(event, rule, wallFrom, wallKey(wallTo), collect);
    for (const IcsDateTime &rdate : event.dates)
        starts.append(rdate);
    if (tooMany)
        return false;

    QList<std::pair<QDateTime, IcsDateTime>> instants;
    instants.reserve(starts.size());
    for (const IcsDateTime &value : starts) {
        const QDateTime instant = value.instant();
        if (instant.isValid() && instant < rangeEnd)
            instants.append({instant, value});
    }
    std::sort(instants.begin(), instants.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QDateTime previous;
    for (const auto &[instant, value] : instants) {
        if (instant == previous)
            continue;
        previous = instant;
        if (excluded.contains(instant))
            continue;
        EventOccurrence occurrence = occurrenceOf(master, true);
        occurrence.start = instant;
        occurrence.end = occurrence.allDay ? value.at(value.date.addDays(event.lengthDays), {}).instant()
                                           : instant.addSecs(event.lengthSeconds);
        if (overlaps(occurrence, rangeStart, rangeEnd)) {
            out.append(occurrence);
            if (out.size() > maxOccurrences)
                return false;
        }
    }
    return true;
}

bool EventExpander::expand(const QList<IcsFolderStore::Item> &items, const QDateTime &rangeStart,
                           const QDateTime &rangeEnd, QList<EventOccurrence> &out, QString *error)
{
    // Group by UID, keeping the order in which UIDs first appear.
    QList<QString> order;
    QHash<QString, QList<IcsFolderStore::Item>> byUid;
    for (const IcsFolderStore::Item &item : items) {
        auto found = byUid.find(item.uid);
        if (found == byUid.end()) {
            order.append(item.uid);
            found = byUid.insert(item.uid, {});
        }
        found->append(item);
    }

    auto tooMany = [&] {
        *error = QStringLiteral("Too many occurrences in the range (more than %1); ask for fewer days")
                     .arg(maxOccurrences);
        out.clear();
        return false;
    };
    for (const QString &uid : order) {
        const QList<IcsFolderStore::Item> &group = byUid[uid];
        const IcsFolderStore::Item *master = nullptr;
        QList<IcsFolderStore::Item> overrides;
        for (const IcsFolderStore::Item &item : group) {
            if (item.event->isOverride)
                overrides.append(item);
            else if (!master)
                master = &item;
        }
        const bool recurring = !overrides.isEmpty() || (master && master->event->recurs());
        if (master && master->event->recurs()) {
            if (!expandSeries(*master, overrides, rangeStart, rangeEnd, out))
                return tooMany();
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
        if (out.size() > maxOccurrences)
            return tooMany();
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const EventOccurrence &a, const EventOccurrence &b) { return a.start < b.start; });
    return true;
}

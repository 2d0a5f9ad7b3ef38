#include "bridge/EventExpander.h"

#include "bridge/RecurrenceWalker.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {
using Wall = RecurrenceWalker::Wall;

Wall wallOf(const IcsDateTime &value)
{
    return RecurrenceWalker::wallOf(value.date, value.isDate ? QTime(0, 0) : value.time);
}

Wall utcWallOf(const QDateTime &instant)
{
    const QDateTime utc = instant.toUTC();
    return RecurrenceWalker::wallOf(utc.date(), utc.time());
}

bool isNewerRevision(const CalendarEvent &candidate, const CalendarEvent &kept)
{
    if (candidate.sequence != kept.sequence)
        return candidate.sequence > kept.sequence;
    return candidate.stamp.isValid() && (!kept.stamp.isValid() || candidate.stamp > kept.stamp);
}

// Overrides of an all-day series (or written as dates) name their instance
// by its day: Outlook writes a date-time RECURRENCE-ID for a date series.
bool matchesByDay(const CalendarEvent &master, const CalendarEvent &override)
{
    return master.start.isDate || override.recurrenceId.isDate;
}

// Every exclusion of a series: EXDATE instants, EXDATE days, and the
// instances its overrides replace.
struct Exclusions
{
    QSet<qint64> instants;
    QSet<QDate> days;

    // A day excludes the instance on that day of the series' own zone,
    // wherever the machine is.
    bool contains(const IcsDateTime &value, const QDateTime &instant) const
    {
        return instants.contains(instant.toSecsSinceEpoch()) || days.contains(value.date);
    }
};

Exclusions exclusionsOf(const CalendarEvent &master, const QList<IcsFolderStore::Item> &overrides)
{
    Exclusions out;
    for (const IcsDateTime &exdate : master.exceptions) {
        if (exdate.isDate || master.start.isDate)
            out.days.insert(exdate.date);
        else
            out.instants.insert(exdate.instant().toSecsSinceEpoch());
    }
    for (const IcsFolderStore::Item &item : overrides) {
        if (matchesByDay(master, *item.event))
            out.days.insert(item.event->recurrenceId.date);
        else
            out.instants.insert(item.event->recurrenceId.instant().toSecsSinceEpoch());
    }
    return out;
}

// How a series follows one of its rules. Days, weeks, months and years are
// calendar periods: the rule is walked over wall-clock time in the start's
// zone, and each wall-clock time read as DTSTART is (a time the clock skips
// is moved forward by the skipped hour, a time it shows twice is the first).
// Hours, minutes and seconds are exact: a rule of such steps with no lists
// of its own, in a zone with changes of offset, is walked over UTC, so the
// night the clock goes back holds its extra hour and the night it goes
// forward skips none. Rules with lists (BYHOUR, BYDAY, ...) pick wall-clock
// fields and stay on the wall clock.
class RuleTimeline
{
public:
    RuleTimeline(const CalendarEvent &event, const RecurrenceRule &rule)
        : m_event(event)
        , m_rule(rule)
    {
        const bool subDaily = rule.frequency == RecurrenceRule::Frequency::Hourly
            || rule.frequency == RecurrenceRule::Frequency::Minutely
            || rule.frequency == RecurrenceRule::Frequency::Secondly;
        const bool lists = !rule.bySecond.isEmpty() || !rule.byMinute.isEmpty() || !rule.byHour.isEmpty()
            || !rule.byDay.isEmpty() || !rule.byMonthDay.isEmpty() || !rule.byYearDay.isEmpty()
            || !rule.byWeekNo.isEmpty() || !rule.byMonth.isEmpty();
        m_exact = subDaily && !lists && !event.start.isDate && event.start.zone && !event.start.zone->isUtc()
            && !event.start.zone->isFloating() && event.startInstant.isValid();
    }

    Wall start() const { return m_exact ? utcWallOf(m_event.startInstant) : wallOf(m_event.start); }

    // The instance at a point of the walk: as DTSTART would write it, and its instant.
    IcsDateTime valueAt(Wall wall) const
    {
        if (!m_exact)
            return m_event.start.at(RecurrenceWalker::dateOf(wall), RecurrenceWalker::timeOf(wall));
        const Wall local = wall + m_event.start.zone->offsetAt(wall);
        return m_event.start.at(RecurrenceWalker::dateOf(local), RecurrenceWalker::timeOf(local));
    }
    QDateTime instantAt(Wall wall, const IcsDateTime &value) const
    {
        if (!m_exact)
            return value.instant();
        return QDateTime::fromSecsSinceEpoch(wall, Qt::UTC);
    }

    // Whether a point of the walk lies past the rule's UNTIL: a UTC UNTIL
    // is an instant, a date UNTIL a day of the start's zone, a local UNTIL a
    // wall-clock time there. UNTIL itself is an instance.
    std::function<bool(Wall)> afterUntil() const
    {
        const RecurrenceRule &rule = m_rule;
        if (!rule.hasUntil)
            return [](Wall) { return false; };
        const RuleTimeline timeline = *this;
        if (m_event.start.isDate || rule.untilIsDate) {
            const QDate last = rule.untilDate;
            return [timeline, last](Wall wall) { return timeline.valueAt(wall).date > last; };
        }
        if (rule.untilIsUtc || m_exact) {
            const QDateTime until = rule.untilIsUtc ? QDateTime(rule.untilDate, rule.untilTime, Qt::UTC)
                                                    : m_event.start.at(rule.untilDate, rule.untilTime).instant();
            return [timeline, until](Wall wall) {
                return timeline.instantAt(wall, timeline.valueAt(wall)) > until;
            };
        }
        const Wall until = RecurrenceWalker::wallOf(rule.untilDate, rule.untilTime);
        return [until](Wall wall) { return wall > until; };
    }

    // For COUNT on the wall clock of a zone that changes its offset: the
    // clock's skips, so that an instance moved onto another counts once.
    std::optional<RecurrenceWalker::Clock> clock() const
    {
        if (m_exact || !m_rule.count)
            return std::nullopt;
        return m_event.start.clock();
    }

private:
    const CalendarEvent &m_event;
    const RecurrenceRule &m_rule;
    bool m_exact = false;
};

// The end of an instance that starts at `start` and is written `value`:
// whole days on for an all-day event; for a timed one calendar days on (at
// the same wall-clock time), then exact seconds.
QDateTime endOf(const IcsDateTime &value, const QDateTime &start, bool allDay, qint64 lengthDays,
                qint64 lengthSeconds)
{
    if (allDay)
        return value.at(value.date.addDays(lengthDays), {}).instant();
    if (!lengthDays)
        return start.addSecs(lengthSeconds);
    return value.at(value.date.addDays(lengthDays), value.time).instant().addSecs(lengthSeconds);
}

// An instance before it is placed: its start as DTSTART writes it, and the
// end an RDATE PERIOD gives it.
struct Candidate
{
    IcsDateTime value;
    QDateTime instant;
    QDateTime periodEnd;
};

// An override with RANGE=THISANDFUTURE: it moves every later instance by its
// own shift and gives them its length.
struct Move
{
    QDateTime from;
    QDate fromDay;
    const IcsFolderStore::Item *item;
    qint64 shiftSeconds;
    qint64 shiftDays;
};

// The moves of a series' overrides in order, and the widest shift of them.
QList<Move> movesOf(const QList<IcsFolderStore::Item> &overrides, qint64 *widest)
{
    QList<Move> moves;
    for (const IcsFolderStore::Item &item : overrides) {
        if (!item.event->thisAndFuture)
            continue;
        Move move{item.event->recurrenceId.instant(), item.event->recurrenceId.date, &item,
                  item.event->recurrenceId.instant().secsTo(item.event->startInstant),
                  item.event->recurrenceId.date.daysTo(item.event->start.date)};
        if (!move.from.isValid())
            continue;
        *widest = std::max({*widest, std::abs(move.shiftSeconds), std::abs(move.shiftDays) * 86400});
        moves.append(move);
    }
    std::sort(moves.begin(), moves.end(), [](const Move &a, const Move &b) { return a.from < b.from; });
    return moves;
}

// The last move from an instance on, if any.
const Move *moveOf(const CalendarEvent &event, const QList<Move> &moves, const IcsDateTime &value,
                   const QDateTime &instant)
{
    for (auto move = moves.crbegin(); move != moves.crend(); ++move) {
        const bool applies = matchesByDay(event, *move->item->event) ? value.date > move->fromDay
                                                                     : instant > move->from;
        if (applies)
            return &*move;
    }
    return nullptr;
}

enum class Collected { Done, TooMany, TooCostly };

// Whether a request spent its steps: `requestEnd` is the count of this
// thread's walker steps at which its budget runs out.
bool requestSpent(qint64 requestEnd)
{
    return RecurrenceWalker::Budget::threadSteps() > requestEnd;
}

// Every instance of a series between two wall-clock bounds, by start: its
// DTSTART, its rules' instances and its RDATEs, excluded ones included. The
// series' own steps are bounded, and so are those left to the request, the
// steps of the zone rules followed for its instants' offsets included.
Collected collectInstances(const CalendarEvent &event, Wall wallFrom, Wall wallTo, qint64 requestEnd,
                           QList<Candidate> &candidates)
{
    candidates.append({event.start, event.startInstant, {}}); // DTSTART is the first instance
    RecurrenceWalker::Budget budget;
    budget.stepsLeft = std::min(EventExpander::maxSteps, requestEnd - RecurrenceWalker::Budget::threadSteps());
    for (const RecurrenceRule &rule : event.rules) {
        qint64 found = 0;
        bool tooMany = false;
        bool spent = false;
        const RuleTimeline timeline(event, rule);
        const std::optional<RecurrenceWalker::Clock> clock = timeline.clock();
        const auto end = RecurrenceWalker::walk(rule, timeline.start(), event.start.isDate, wallFrom, wallTo,
                                                timeline.afterUntil(), [&](Wall wall) {
            const IcsDateTime value = timeline.valueAt(wall);
            candidates.append({value, timeline.instantAt(wall, value), {}});
            // Instances in the margins count too, so allow for them.
            tooMany = ++found > 2 * EventExpander::maxOccurrences;
            spent = requestSpent(requestEnd);
            return !tooMany && !spent;
        }, budget, clock ? &*clock : nullptr);
        // A series stopped by its budget after more instances than a reply
        // holds has too many, whichever budget stopped it.
        const bool stopped = end == RecurrenceWalker::End::OverBudget || spent;
        if (tooMany || (stopped && found > EventExpander::maxOccurrences))
            return Collected::TooMany;
        if (stopped)
            return Collected::TooCostly;
    }
    for (qsizetype i = 0; i < event.dates.size(); ++i)
        candidates.append({event.dates.at(i), event.dates.at(i).instant(), event.dateEnds.value(i)});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.instant < b.instant; });
    return Collected::Done;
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

EventExpander::Series EventExpander::seriesOf(const QList<IcsFolderStore::Item> &itemsOfOneUid)
{
    Series series;
    QList<QString> order;
    QHash<QString, qsizetype> overrideAt;
    for (const IcsFolderStore::Item &item : itemsOfOneUid) {
        const CalendarEvent &event = *item.event;
        if (!event.isOverride) {
            if (!series.master || isNewerRevision(event, *series.master->event))
                series.master = &item;
            continue;
        }
        const QString key = event.recurrenceId.isDate
            ? event.recurrenceId.date.toString(Qt::ISODate)
            : QString::number(event.recurrenceId.instant().toSecsSinceEpoch());
        const auto found = overrideAt.constFind(key);
        if (found == overrideAt.constEnd()) {
            overrideAt.insert(key, series.overrides.size());
            series.overrides.append(item);
        } else if (isNewerRevision(event, *series.overrides.at(*found).event)) {
            series.overrides[*found] = item;
        }
    }
    return series;
}

std::optional<EventExpander::Instance> EventExpander::firstInstance(const IcsFolderStore::Item &master,
                                                                   const QList<IcsFolderStore::Item> &overrides)
{
    const CalendarEvent &event = *master.event;
    const Exclusions excluded = exclusionsOf(event, {});
    std::optional<Instance> best;
    auto consider = [&](const IcsDateTime &value, const QDateTime &instant) {
        if (!instant.isValid() || excluded.contains(value, instant))
            return true;
        if (!best || instant < best->instant)
            best = Instance{value, instant, nullptr};
        return false; // a rule's first instance not excluded is its earliest
    };
    consider(event.start, event.startInstant); // DTSTART is the first instance, on the rule or not
    RecurrenceWalker::Budget budget;
    budget.stepsLeft = maxSteps;
    const Wall last = RecurrenceWalker::wallOf(QDate(9999, 12, 31), QTime(23, 59, 59));
    for (const RecurrenceRule &rule : event.rules) {
        const RuleTimeline timeline(event, rule);
        RecurrenceWalker::walk(rule, timeline.start(), event.start.isDate, timeline.start(), last,
                               timeline.afterUntil(), [&](Wall wall) {
            const IcsDateTime value = timeline.valueAt(wall);
            return consider(value, timeline.instantAt(wall, value));
        }, budget);
    }
    for (const IcsDateTime &rdate : event.dates)
        consider(rdate, rdate.instant());
    if (best) {
        for (const IcsFolderStore::Item &item : overrides) {
            const bool same = matchesByDay(event, *item.event) ? item.event->recurrenceId.date == best->original.date
                                                               : item.event->recurrenceId.instant() == best->instant;
            if (same)
                best->override = &item;
        }
    }
    return best;
}

EventOccurrence EventExpander::stored(const QList<IcsFolderStore::Item> &itemsOfOneUid)
{
    const Series series = seriesOf(itemsOfOneUid);
    if (!series.master)
        return occurrenceOf(itemsOfOneUid.first(), true);
    const IcsFolderStore::Item *master = series.master;
    if (!master->event->recurs())
        return occurrenceOf(*master, !series.overrides.isEmpty());
    const std::optional<Instance> first = firstInstance(*master, series.overrides);
    if (!first)
        return occurrenceOf(*master, true);
    if (first->override)
        return occurrenceOf(*first->override, true);
    EventOccurrence occurrence = occurrenceOf(*master, true);
    occurrence.start = first->instant;
    occurrence.end = endOf(first->original, first->instant, occurrence.allDay, master->event->lengthDays,
                           master->event->lengthSeconds);
    return occurrence;
}

EventExpander::SeriesEnd EventExpander::expandSeries(const Series &series, const QDateTime &rangeStart,
                                                     const QDateTime &rangeEnd, qint64 requestEnd,
                                                     QList<EventOccurrence> &out)
{
    const IcsFolderStore::Item &master = *series.master;
    const CalendarEvent &event = *master.event;
    const Exclusions excluded = exclusionsOf(event, series.overrides);
    qint64 widest = 0;
    const QList<Move> moves = movesOf(series.overrides, &widest);

    // Wall-clock bounds wide enough for any zone offset, the event's length
    // and the moves of its overrides.
    const qint64 margin = 2 * 86400 + std::abs(event.lengthSeconds) + std::abs(event.lengthDays) * 86400 + widest;
    const Wall wallFrom = utcWallOf(rangeStart) - margin;
    const Wall wallTo = utcWallOf(rangeEnd) + 2 * 86400 + widest;
    QList<Candidate> candidates;
    switch (collectInstances(event, wallFrom, wallTo, requestEnd, candidates)) {
    case Collected::TooMany: return SeriesEnd::TooMany;
    case Collected::TooCostly: return SeriesEnd::TooCostly;
    case Collected::Done: break;
    }

    QDateTime previous;
    qsizetype kept = 0;
    for (const Candidate &candidate : candidates) {
        // The ends' offsets may follow a zone's rules too.
        if (requestSpent(requestEnd))
            return SeriesEnd::TooCostly;
        // A zone of the file's own whose rules cannot be followed to an
        // instance leaves the series out rather than that instance.
        if (!candidate.instant.isValid() && candidate.value.zone && !candidate.value.zone->problem().isEmpty())
            return SeriesEnd::ZoneTooCostly;
        if (!candidate.instant.isValid() || candidate.instant == previous)
            continue;
        previous = candidate.instant;
        if (excluded.contains(candidate.value, candidate.instant))
            continue;
        EventOccurrence occurrence = occurrenceOf(master, true);
        IcsDateTime value = candidate.value;
        occurrence.start = candidate.instant;
        qint64 lengthSeconds = event.lengthSeconds;
        qint64 lengthDays = event.lengthDays;
        if (const Move *move = moveOf(event, moves, value, candidate.instant)) {
            occurrence.item = *move->item;
            lengthSeconds = move->item->event->lengthSeconds;
            lengthDays = move->item->event->lengthDays;
            if (value.isDate) {
                value = value.at(value.date.addDays(move->shiftDays), {});
                occurrence.start = value.instant();
            } else {
                const Wall moved = wallOf(value) + move->shiftSeconds;
                value = value.at(RecurrenceWalker::dateOf(moved), RecurrenceWalker::timeOf(moved));
                occurrence.start = candidate.instant.addSecs(move->shiftSeconds);
            }
        }
        if (candidate.periodEnd.isValid())
            occurrence.end = std::max(occurrence.start, candidate.periodEnd);
        else
            occurrence.end = endOf(value, occurrence.start, occurrence.allDay, lengthDays, lengthSeconds);
        if (overlaps(occurrence, rangeStart, rangeEnd)) {
            out.append(occurrence);
            if (++kept > maxOccurrences)
                return SeriesEnd::TooMany;
        }
    }
    return SeriesEnd::Done;
}

bool EventExpander::expand(const QList<IcsFolderStore::Item> &items, const QDateTime &rangeStart,
                           const QDateTime &rangeEnd, QList<EventOccurrence> &out, QList<SkippedEvent> *skipped,
                           QString *error)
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

    const qint64 requestEnd = RecurrenceWalker::Budget::threadSteps() + maxRequestSteps;
    for (const QString &uid : order) {
        const QList<IcsFolderStore::Item> &group = byUid[uid];
        const Series series = seriesOf(group);
        const bool recurring = !series.overrides.isEmpty() || (series.master && series.master->event->recurs());
        // A series with a revision that cannot be placed in time is left out by name.
        const auto unplaced = std::find_if(group.cbegin(), group.cend(), [](const IcsFolderStore::Item &item) {
            return !item.event->problem.isEmpty();
        });
        if (unplaced != group.cend()) {
            if (skipped)
                skipped->append({uid, series.master ? series.master->event->title : unplaced->event->title,
                                 unplaced->event->problem});
            continue;
        }
        if (series.master && series.master->event->recurs()) {
            const qsizetype before = out.size();
            const SeriesEnd end = expandSeries(series, rangeStart, rangeEnd, requestEnd, out);
            if (end != SeriesEnd::Done) {
                out.resize(before);
                QString reason = QStringLiteral("its recurrence rule takes too long to follow");
                if (end == SeriesEnd::TooMany)
                    reason = QStringLiteral("more than %1 occurrences in the range").arg(maxOccurrences);
                else if (end == SeriesEnd::ZoneTooCostly)
                    reason = series.master->event->start.zone && !series.master->event->start.zone->problem().isEmpty()
                        ? series.master->event->start.zone->problem()
                        : QStringLiteral("the rules of one of its time zones take too long to follow at its time");
                if (skipped)
                    skipped->append({uid, series.master->event->title, reason});
                continue;
            }
        } else if (series.master) {
            const EventOccurrence single = occurrenceOf(*series.master, recurring);
            if (overlaps(single, rangeStart, rangeEnd))
                out.append(single);
        }
        for (const IcsFolderStore::Item &item : series.overrides) {
            const EventOccurrence moved = occurrenceOf(item, true);
            if (overlaps(moved, rangeStart, rangeEnd))
                out.append(moved);
        }
        if (out.size() > maxReplyOccurrences) {
            *error = QStringLiteral("Too many occurrences in the range (more than %1); ask for fewer days")
                         .arg(maxReplyOccurrences);
            out.clear();
            return false;
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const EventOccurrence &a, const EventOccurrence &b) { return a.start < b.start; });
    return true;
}

/*
 * Follows a recurring VTODO's rule from its anchor (DTSTART, else DUE) and combines each instance
 * with its exclusions and overrides. The constructor reads the rule, the anchor, the EXDATEs and
 * the overrides into members, and the walk method is the one route by which the lookups visit
 * instances. It numbers them, attaches overrides and passes them to a callback that decides when
 * to stop. The resulting Occurrence is then handed to sourceOf, rangeShift, rangeDueShift or
 * dueOf. The object keeps a reference to the document and component indexes into it, so the
 * document must outlive it and keep its numbering.
 */
#include "bridge/ReminderOccurrences.h"

#include "bridge/IcsZoneResolver.h"
#include "bridge/ReminderDueDate.h"

#include <algorithm>

// A namespace of its own: the bridge's sources are compiled together in batches.
namespace reminder_occurrences {
namespace {
using Wall = RecurrenceWalker::Wall;

// How far ahead occurrences are looked for (the cost is bounded by the
// walker's steps).
constexpr Wall horizonSeconds = Wall(1000) * 366 * 24 * 3600;

// Whether a wall-clock instance lies past the rule's UNTIL: a UTC UNTIL is
// an instant, compared with the instance's instant in the anchor's zone; a
// date or a local UNTIL is compared as written. UNTIL itself occurs.
std::function<bool(Wall)> untilOf(const RecurrenceRule &rule, const IcsDateTime &anchor)
{
    if (!rule.hasUntil)
        return [](Wall) { return false; };
    // If either side is only a date, days are compared, so an instance at any hour of the UNTIL
    // day still occurs.
    if (anchor.isDate || rule.untilIsDate) {
        const QDate last = rule.untilDate;
        return [last](Wall wall) { return RecurrenceWalker::dateOf(wall) > last; };
    }
    if (rule.untilIsUtc) {
        const QDateTime until(rule.untilDate, rule.untilTime, Qt::UTC);
        // Both values are captured by copy, because the returned function is used after this call
        // has ended.
        return [until, anchor](Wall wall) {
            return anchor.at(RecurrenceWalker::dateOf(wall), RecurrenceWalker::timeOf(wall)).instant() > until;
        };
    }
    const Wall until = RecurrenceWalker::wallOf(rule.untilDate, rule.untilTime);
    return [until](Wall wall) { return wall > until; };
}

// A missing property and an unreadable one give the same empty result, so callers cannot tell them
// apart.
std::optional<IcsDateTime> timeOf(const IcsDocument &document, int todo, const QByteArray &name, IcsZoneResolver &zones)
{
    const int line = document.firstProperty(todo, name);
    if (line < 0)
        return std::nullopt;
    const IcsDateTime value = IcsDateTime::read(document.property(line), zones);
    return value.valid ? std::optional(value) : std::nullopt;
}
}
}

namespace occurrences = reminder_occurrences;

bool ReminderOccurrences::isCompleted(const IcsDocument &document, int todo)
{
    const int status = document.firstProperty(todo, "STATUS");
    // A blank STATUS counts as none, so the COMPLETED property then decides. Any other value
    // decides alone: IN-PROCESS beside a COMPLETED time is not completed.
    if (status >= 0 && !document.property(status).value.trimmed().isEmpty())
        return document.property(status).value.trimmed().toUpper() == "COMPLETED";
    return document.firstProperty(todo, "COMPLETED") >= 0;
}

int ReminderOccurrences::compare(const IcsDateTime &recurrenceId, const IcsDateTime &occurrence)
{
    // Dates are compared as written, without converting zones. A DATE therefore equals any time on
    // that day, and one such RECURRENCE-ID can match several instances of a rule that recurs
    // within a day.
    if (recurrenceId.isDate || occurrence.isDate)
        return recurrenceId.date < occurrence.date ? -1 : (recurrenceId.date > occurrence.date ? 1 : 0);
    const qint64 a = recurrenceId.instant().toSecsSinceEpoch();
    const qint64 b = occurrence.instant().toSecsSinceEpoch();
    return a < b ? -1 : (a > b ? 1 : 0);
}

ReminderOccurrences::ReminderOccurrences(const IcsDocument &document, int series)
    : m_document(document), m_series(series)
{
    const int ruleLine = document.firstProperty(series, "RRULE");
    const int uidLine = document.firstProperty(series, "UID");
    if (ruleLine < 0)
        return;
    QString why;
    const std::optional<RecurrenceRule> rule = RecurrenceRule::parse(document.property(ruleLine).value, &why);
    m_anchorLine = document.firstProperty(series, "DTSTART");
    if (m_anchorLine < 0)
        m_anchorLine = document.firstProperty(series, "DUE");
    if (!rule)
        return;
    m_rule = *rule;
    // Set only after the rule has been parsed: a series with an unreadable rule is neither
    // dateless nor readable, so firstOpen finds nothing in it.
    m_dateless = m_anchorLine < 0;
    if (m_dateless)
        return;
    IcsZoneResolver zones(document);
    m_anchor = IcsDateTime::read(document.property(m_anchorLine), zones);
    if (!m_anchor.valid)
        return;
    m_anchorWall = RecurrenceWalker::wallOf(m_anchor.date, m_anchor.isDate ? QTime(0, 0) : m_anchor.time);
    // Readable from here on, even if the series has no UID. In that case it simply has no
    // overrides, since nothing could tie them to it.
    m_readable = true;
    for (int line : document.properties(series, "EXDATE"))
        for (const IcsDateTime &value : IcsDateTime::readList(document.property(line), zones)) {
            if (!value.valid)
                continue;
            // Exclusions go into two lists: a day leaves out every instance on that date, an
            // instant only the one at that second. If the series itself is dated by day, a timed
            // EXDATE is reduced to its date.
            if (value.isDate || m_anchor.isDate)
                m_excludedDays.append(value.date);
            else
                m_excludedInstants.append(value.instant().toSecsSinceEpoch());
        }
    if (uidLine < 0)
        return;
    const QString uid = document.property(uidLine).text();
    for (int other : document.calendarChildren("VTODO")) {
        const int otherUid = document.firstProperty(other, "UID");
        const int recurrenceId = document.firstProperty(other, "RECURRENCE-ID");
        // An override has the same UID and a RECURRENCE-ID. The series itself is skipped, so it
        // can never override its own instances.
        if (other == series || otherUid < 0 || recurrenceId < 0 || document.property(otherUid).text() != uid)
            continue;
        const IcsProperty &property = document.property(recurrenceId);
        const IcsDateTime value = IcsDateTime::read(property, zones);
        if (value.valid)
            m_overrides.append(Override{other, value, property.param("RANGE").toUpper() == "THISANDFUTURE"});
    }
    // attachOverrides stops at the first later override and firstOpen takes the last open one as
    // its end, so both need this order. Being stable, the sort leaves overrides of the same
    // instance in document order.
    std::stable_sort(m_overrides.begin(), m_overrides.end(), [](const Override &a, const Override &b) {
        return compare(a.recurrenceId, b.recurrenceId) < 0;
    });
}

void ReminderOccurrences::walk(const std::function<bool(const Occurrence &, bool excluded)> &visit) const
{
    if (!m_readable)
        return;
    qint64 index = 0;
    bool going = true;
    // Builds one occurrence and gives it to the visitor. The visitor's answer is returned so that
    // it ends the rule's walk as well.
    auto offer = [&](Wall wall) {
        Occurrence occurrence;
        occurrence.wall = wall;
        occurrence.recurrenceId = m_anchor.at(RecurrenceWalker::dateOf(wall), RecurrenceWalker::timeOf(wall));
        // Excluded instances use up a number too, so adding an EXDATE does not renumber the
        // instances after it.
        occurrence.index = index++;
        const QDateTime instant = occurrence.recurrenceId.instant();
        const bool excluded = m_excludedDays.contains(occurrence.recurrenceId.date)
            || (!m_anchor.isDate && instant.isValid() && m_excludedInstants.contains(instant.toSecsSinceEpoch()));
        attachOverrides(occurrence);
        going = visit(occurrence, excluded);
        return going;
    };
    // DTSTART is the first instance, whatever the rule says.
    if (!offer(m_anchorWall))
        return;
    RecurrenceWalker::Budget budget;
    budget.stepsLeft = maxSteps;
    const std::optional<RecurrenceWalker::Clock> clock = m_anchor.clock();
    QDateTime latest = m_anchor.instant();
    // The range starts one second after the anchor because the anchor has already been offered
    // above. Starting at the anchor itself could number it twice.
    RecurrenceWalker::walk(m_rule, m_anchorWall, m_anchor.isDate, m_anchorWall + 1, m_anchorWall + occurrences::horizonSeconds,
                           occurrences::untilOf(m_rule, m_anchor), [&](Wall wall) {
                               // A time the clock skips moves forward: one that lands on an
                               // instance already passed is that one, not another.
                               const QDateTime instant = m_anchor.at(RecurrenceWalker::dateOf(wall),
                                                                     RecurrenceWalker::timeOf(wall)).instant();
                               if (latest.isValid() && instant.isValid()) {
                                   // If a skipped 02:30 is read as 03:30, the rule's own 03:30 is
                                   // then no later than the latest instant. It is passed over
                                   // without using a number, and the walk goes on.
                                   if (instant <= latest)
                                       return true;
                                   latest = instant;
                               }
                               return offer(wall);
                           }, budget, clock ? &*clock : nullptr);
}

void ReminderOccurrences::attachOverrides(Occurrence &occurrence) const
{
    for (const Override &o : m_overrides) {
        const int order = compare(o.recurrenceId, occurrence.recurrenceId);
        // The overrides are sorted, so none after this one can apply to the occurrence.
        if (order > 0)
            break;
        // The first override of an instance wins as the exact one, while for ranges the last one
        // wins. With a range from the 3rd and a single override on the 5th, the occurrence on the
        // 5th gets both, and sourceOf prefers the exact one. A range override is also the exact
        // one for its own instance.
        if (order == 0 && occurrence.exact < 0)
            occurrence.exact = o.component;
        if (o.thisAndFuture)
            occurrence.range = o.component;
    }
}

bool ReminderOccurrences::isOpen(const Occurrence &occurrence) const
{
    return !isCompleted(m_document, sourceOf(occurrence));
}

std::optional<ReminderOccurrences::Occurrence> ReminderOccurrences::firstOpen() const
{
    // A series without a date is one open occurrence until completed.
    if (m_dateless && !isCompleted(m_document, m_series))
        return Occurrence{};
    if (!m_readable)
        return std::nullopt;
    // Where the series is completed and no range override is open, only an
    // override can be open: the walk ends at the last open one.
    std::optional<IcsDateTime> lastOpen;
    // Without a limit, a completed series that never ends would be walked until the steps run out.
    if (isCompleted(m_document, m_series)) {
        bool rangeOpen = false;
        for (const Override &o : m_overrides) {
            if (isCompleted(m_document, o.component))
                continue;
            rangeOpen = rangeOpen || o.thisAndFuture;
            // The list is in order, so the last assignment is the latest open override.
            lastOpen = o.recurrenceId;
        }
        if (!lastOpen)
            return std::nullopt;
        // An open range covers the instances after it, so the last open override no longer marks
        // where the search can end.
        if (rangeOpen)
            lastOpen.reset();
    }
    std::optional<Occurrence> found;
    walk([&](const Occurrence &occurrence, bool excluded) {
        // The instance that lastOpen names is still examined; the walk stops at the first one
        // after it.
        if (lastOpen && compare(*lastOpen, occurrence.recurrenceId) < 0)
            return false;
        if (!excluded && isOpen(occurrence)) {
            found = occurrence;
            return false;
        }
        return true;
    });
    return found;
}

std::optional<ReminderOccurrences::Occurrence> ReminderOccurrences::after(qint64 index) const
{
    std::optional<Occurrence> found;
    walk([&](const Occurrence &occurrence, bool excluded) {
        if (occurrence.index <= index || excluded)
            return true;
        found = occurrence;
        return false;
    });
    return found;
}

std::optional<ReminderOccurrences::Occurrence> ReminderOccurrences::at(qint64 index) const
{
    std::optional<Occurrence> found;
    walk([&](const Occurrence &occurrence, bool) {
        // The exclusion flag is ignored, so an instance left out by an EXDATE is still returned by
        // its number.
        if (occurrence.index < index)
            return true;
        if (occurrence.index == index)
            found = occurrence;
        return false;
    });
    return found;
}

std::optional<ReminderOccurrences::Occurrence> ReminderOccurrences::named(const IcsDateTime &recurrenceId) const
{
    std::optional<Occurrence> found;
    walk([&](const Occurrence &occurrence, bool) {
        const int order = compare(recurrenceId, occurrence.recurrenceId);
        if (order == 0)
            found = occurrence;
        // Goes on while the wanted time is still ahead and stops once an instance reaches or
        // passes it. A RECURRENCE-ID between two instances therefore gives nothing, while an
        // excluded instance can be found.
        return order > 0;
    });
    return found;
}

int ReminderOccurrences::sourceOf(const Occurrence &occurrence) const
{
    if (occurrence.exact >= 0)
        return occurrence.exact;
    return occurrence.range >= 0 ? occurrence.range : m_series;
}

qint64 ReminderOccurrences::rangeShift(const Occurrence &occurrence) const
{
    if (occurrence.range < 0 || m_anchorLine < 0)
        return 0;
    for (const Override &o : m_overrides) {
        if (o.component != occurrence.range)
            continue;
        IcsZoneResolver zones(m_document);
        const QByteArray &anchorName = m_document.property(m_anchorLine).name;
        // Reads the same property as the series' anchor, so that like is compared with like. An
        // override for 09:00 whose DTSTART is 10:30 gives 5400 seconds, and one without that
        // property gives 0.
        const std::optional<IcsDateTime> start = occurrences::timeOf(m_document, o.component, anchorName, zones);
        const QDateTime moved = start ? start->instant() : QDateTime();
        const QDateTime original = o.recurrenceId.instant();
        return moved.isValid() && original.isValid() ? original.secsTo(moved) : 0;
    }
    return 0;
}

qint64 ReminderOccurrences::rangeDueShift(const Occurrence &occurrence) const
{
    const qint64 instances = rangeShift(occurrence);
    if (occurrence.range < 0)
        return instances;
    for (const Override &o : m_overrides) {
        if (o.component != occurrence.range)
            continue;
        // The series' due time as far after its instance as at its first.
        const QDateTime seriesDue = ReminderDueDate::dueOf(m_document, m_series);
        const QDateTime rangeDue = ReminderDueDate::dueOf(m_document, o.component);
        const QDateTime first = m_anchor.instant();
        const QDateTime named = o.recurrenceId.instant();
        if (!seriesDue.isValid() || !rangeDue.isValid() || !first.isValid() || !named.isValid())
            return instances;
        // The expected due time is the override's instance plus the series' own distance from
        // first instance to due, and the shift is measured from there. If the series starts at
        // 09:00 and is due at 10:00, an override of a 09:00 instance due at 12:00 that day gives
        // 7200 seconds.
        return named.addSecs(first.secsTo(seriesDue)).secsTo(rangeDue);
    }
    return instances;
}

QDateTime ReminderOccurrences::dueOf(const Occurrence &occurrence) const
{
    IcsZoneResolver zones(m_document);
    // An exact override answers for itself: if it has no due date, the result is invalid, and the
    // series' DUE is not used in its place.
    if (occurrence.exact >= 0)
        return ReminderDueDate::dueOf(m_document, occurrence.exact);
    const std::optional<IcsDateTime> due = occurrences::timeOf(m_document, m_series, "DUE", zones);
    if (!due) {
        // DTSTART plus DURATION: the length after the occurrence's own start.
        const int duration = m_document.firstProperty(m_series, "DURATION");
        // A DURATION counts from DTSTART, so it is no help where the instances follow a DUE that
        // could not be read.
        if (duration < 0 || m_document.firstProperty(m_series, "DTSTART") != m_anchorLine)
            return {};
        const IcsDateTime start = m_anchor.at(RecurrenceWalker::dateOf(occurrence.wall), RecurrenceWalker::timeOf(occurrence.wall));
        const QDateTime at = ReminderDueDate::plusDuration(start, m_document.property(duration).value);
        return at.isValid() ? at.addSecs(rangeDueShift(occurrence)) : at;
    }
    // The series' DUE moved as far (on its own clock) as the occurrence
    // lies from the series' first one.
    const Wall dueWall = RecurrenceWalker::wallOf(due->date, due->isDate ? QTime(0, 0) : due->time);
    // The distance is taken between wall-clock times, so the due hour stays the same over a clock
    // change. For a first instance on the 1st at 09:00 with a DUE at 10:00, the occurrence on the
    // 8th at 09:00 lies 604800 seconds on and is due on the 8th at 10:00, before any range shift.
    const Wall moved = dueWall + (occurrence.wall - m_anchorWall);
    const QDateTime at = due->at(RecurrenceWalker::dateOf(moved), RecurrenceWalker::timeOf(moved)).instant();
    return at.isValid() ? at.addSecs(rangeDueShift(occurrence)) : at;
}

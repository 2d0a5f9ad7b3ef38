#include "bridge/ReminderSeries.h"

#include "bridge/IcsDateTime.h"
#include "bridge/IcsZoneResolver.h"
#include "bridge/RecurrenceRule.h"
#include "bridge/RecurrenceWalker.h"
#include "bridge/ReminderAddedDates.h"
#include "bridge/ReminderOccurrences.h"
#include "bridge/ReminderRecords.h"

#include <QRegularExpression>

// A namespace of its own: the bridge's sources are compiled together in batches.
namespace reminder_series {
namespace {
using Wall = RecurrenceWalker::Wall;

// A DTSTART or DUE as written: its wall-clock time and its form.
struct WrittenTime
{
    const IcsProperty *property = nullptr;
    bool isDate = false;
    bool utc = false;
    Wall wall = 0;
};

std::optional<WrittenTime> writtenTime(const IcsDocument &document, int todo, const QByteArray &name)
{
    const int line = document.firstProperty(todo, name);
    if (line < 0)
        return std::nullopt;
    WrittenTime out;
    out.property = &document.property(line);
    QDate date;
    QTime time;
    if (!IcsDateTime::parseValue(out.property->value.trimmed(), &out.isDate, &date, &time, &out.utc))
        return std::nullopt;
    out.wall = RecurrenceWalker::wallOf(date, out.isDate ? QTime(0, 0) : time);
    return out;
}

// The same value at another wall-clock time, in its own form.
QByteArray valueAt(const WrittenTime &written, Wall wall)
{
    const QDate date = RecurrenceWalker::dateOf(wall);
    if (written.isDate)
        return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray text = (date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T')
                             + RecurrenceWalker::timeOf(wall).toString(QStringLiteral("HHmmss"))).toLatin1();
    return written.utc ? text + 'Z' : text;
}

// A time property of a component shifted by some wall-clock seconds, in its own form.
void shiftTime(IcsDocument &copy, const IcsDocument &source, int component, const QByteArray &name, Wall shift)
{
    if (const std::optional<WrittenTime> time = writtenTime(source, component, name))
        copy.setProperty(component, name, time->property->lineWithValue(valueAt(*time, time->wall + shift)));
}

// Every value of a list property (EXDATE) of a component shifted by some
// wall-clock seconds, each in its own form; the lines go to the
// component's end.
void shiftList(IcsDocument &copy, const IcsDocument &source, int component, const QByteArray &name, Wall shift)
{
    const QList<int> lines = source.properties(component, name);
    if (lines.isEmpty())
        return;
    copy.removeProperty(component, name);
    for (int line : lines) {
        const IcsProperty &property = source.property(line);
        QList<QByteArray> values;
        for (const QByteArray &value : property.value.trimmed().split(',')) {
            WrittenTime time;
            QDate date;
            QTime clock;
            if (!IcsDateTime::parseValue(value, &time.isDate, &date, &clock, &time.utc)) {
                values.append(value); // a PERIOD, say: as it was
                continue;
            }
            time.wall = RecurrenceWalker::wallOf(date, time.isDate ? QTime(0, 0) : clock);
            values.append(valueAt(time, time.isDate ? time.wall : time.wall + shift));
        }
        copy.addProperty(component, property.lineWithValue(values.join(',')));
    }
}

// Whether a rule places its instances by lists (BYDAY, BYHOUR, ...): then a
// series moved by some time would no longer start on one of them.
bool hasLists(const RecurrenceRule &rule)
{
    return !rule.bySecond.isEmpty() || !rule.byMinute.isEmpty() || !rule.byHour.isEmpty() || !rule.byDay.isEmpty()
        || !rule.byMonthDay.isEmpty() || !rule.byYearDay.isEmpty() || !rule.byWeekNo.isEmpty()
        || !rule.byMonth.isEmpty() || !rule.bySetPos.isEmpty();
}

// The properties of a THISANDFUTURE override that change the occurrences
// after it: its texts, not its place in the series nor its own state.
bool changesLaterOccurrences(const QByteArray &name)
{
    static const QList<QByteArray> own{"UID",   "RECURRENCE-ID", "DTSTAMP", "DTSTART", "DUE",
                                       "DURATION", "RRULE",     "RDATE",   "EXDATE",  "EXRULE",
                                       "SEQUENCE", "CREATED",   "LAST-MODIFIED", "STATUS", "COMPLETED",
                                       "PERCENT-COMPLETE"};
    return !own.contains(name);
}

// The rule's text ending with its instance number `count` (COUNT in place
// of any COUNT or UNTIL).
QByteArray ruleEndingAt(const IcsProperty &rule, qint64 count)
{
    static const QRegularExpression end(QStringLiteral("(^|;)(COUNT|UNTIL)=[^;]*"), QRegularExpression::CaseInsensitiveOption);
    QString value = QString::fromLatin1(rule.value.trimmed());
    value.remove(end);
    if (value.startsWith(QLatin1Char(';')))
        value.remove(0, 1);
    value += QStringLiteral(";COUNT=") + QString::number(count);
    return rule.lineWithValue(value.toLatin1());
}

// The override of the series' own (first) occurrence, or -1.
int movedOwn(const ReminderOccurrences &occurrences, const IcsDateTime &anchor)
{
    for (const ReminderOccurrences::Override &o : occurrences.overrides())
        if (ReminderOccurrences::compare(o.recurrenceId, anchor) == 0)
            return o.component;
    return -1;
}

std::optional<IcsDateTime> anchorOf(const IcsDocument &document, int todo, IcsZoneResolver &zones)
{
    int line = document.firstProperty(todo, "DTSTART");
    if (line < 0)
        line = document.firstProperty(todo, "DUE");
    if (line < 0)
        return std::nullopt;
    const IcsDateTime value = IcsDateTime::read(document.property(line), zones);
    return value.valid ? std::optional(value) : std::nullopt;
}

// The new file: the VTODO and the file's time zones, in the file's own
// calendar lines and line ends, at the occurrence `next` and open again
// (unless the series was completed as a whole).
// The overrides after the occurrence completed go along with the new UID;
// a THISANDFUTURE override in force at `next` is written into the series
// itself (its texts, and its move of the times), or, where the rule places
// its instances by lists and so cannot be moved, goes along naming `next`.
QByteArray nextFile(const IcsDocument &document, int todo, const QString &uid, const QByteArray &now,
                    const RecurrenceRule &rule, const ReminderOccurrences &occurrences,
                    const ReminderOccurrences::Occurrence &completed, const ReminderOccurrences::Occurrence &next,
                    bool seriesCompleted)
{
    const int range = next.range;
    const Wall delta = occurrences.rangeShift(next);
    const bool intoSeries = range >= 0 && (delta == 0 || !hasLists(rule));
    // An override of an occurrence added before `next` stays with the
    // series that holds that occurrence.
    const ReminderAddedDates added(document, todo);
    QList<int> carried;
    for (const ReminderOccurrences::Override &o : occurrences.overrides())
        if (completed.recurrenceId.valid && ReminderOccurrences::compare(o.recurrenceId, completed.recurrenceId) > 0
            && !(intoSeries && o.component == range) && !added.namesOneBefore(o.recurrenceId, next.recurrenceId))
            carried.append(o.component);
    const bool repoint = range >= 0 && !intoSeries && !carried.contains(range);
    if (repoint)
        carried.append(range);

    IcsDocument copy = IcsDocument::parse(document.toBytes());
    for (int c = 0; c < copy.components().size(); ++c) {
        const IcsDocument::Component &component = copy.component(c);
        const bool calendarChild = component.parent >= 0 && copy.component(component.parent).name == "VCALENDAR";
        if (calendarChild && c != todo && component.name != "VTIMEZONE" && !carried.contains(c))
            copy.removeComponent(c);
    }
    const int oldUid = document.firstProperty(todo, "UID");
    for (int moved : carried) {
        // Its row keeps the id it had (see ReminderRecords): the completion
        // did not touch it.
        if (oldUid >= 0 && !(repoint && moved == range) && document.firstProperty(moved, ReminderRecords::kRowIdName) < 0)
            copy.setProperty(moved, ReminderRecords::kRowIdName,
                             ReminderRecords::kRowIdName + ':'
                                 + IcsProperty::escapeText(ReminderRecords::occurrenceId(
                                     document.property(oldUid).text(), ReminderRecords::recurrenceIdOf(document, moved))));
        copy.setProperty(moved, "UID", "UID:" + IcsProperty::escapeText(uid));
        copy.setProperty(moved, "DTSTAMP", "DTSTAMP:" + now);
        if (intoSeries && delta != 0) // the series' instances moved: so do the names of theirs
            shiftTime(copy, document, moved, "RECURRENCE-ID", delta);
    }
    if (repoint) {
        const std::optional<WrittenTime> named = writtenTime(document, range, "RECURRENCE-ID");
        const Wall by = named ? next.wall - named->wall : 0;
        for (const QByteArray &name : {QByteArray("RECURRENCE-ID"), QByteArray("DTSTART"), QByteArray("DUE")})
            shiftTime(copy, document, range, name, by);
    }
    copy.setProperty(todo, "UID", "UID:" + IcsProperty::escapeText(uid));
    copy.setProperty(todo, "DTSTAMP", "DTSTAMP:" + now);
    copy.setProperty(todo, "LAST-MODIFIED", "LAST-MODIFIED:" + now);
    std::optional<WrittenTime> anchor = writtenTime(document, todo, "DTSTART");
    if (!anchor)
        anchor = writtenTime(document, todo, "DUE");
    // The range moves the start (the instances) and the due time each as
    // far as it moves them at its own instance.
    const Wall shift = anchor ? next.wall - anchor->wall : 0;
    shiftTime(copy, document, todo, "DTSTART", shift + (intoSeries ? delta : 0));
    shiftTime(copy, document, todo, "DUE", shift + (intoSeries ? occurrences.rangeDueShift(next) : 0));
    if (intoSeries && delta != 0) // the excluded instances move with the others
        shiftList(copy, document, todo, "EXDATE", delta);
    if (intoSeries) {
        QList<QByteArray> set;
        for (int line : document.component(range).properties) {
            const IcsProperty &property = document.property(line);
            if (document.firstProperty(range, property.name) < 0 || !changesLaterOccurrences(property.name))
                continue; // removed, or the override's own
            if (set.contains(property.name)) {
                copy.addProperty(todo, property.lineWithValue(property.value));
            } else {
                copy.setProperty(todo, property.name, property.lineWithValue(property.value));
                set.append(property.name);
            }
        }
    }
    added.keep(copy, todo, next.recurrenceId, false);
    if (rule.count > 0 && next.index > 0) { // a COUNT counts down
        static const QRegularExpression countPart(QStringLiteral("(^|;)COUNT=[0-9]+"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const IcsProperty &ruleProperty = document.property(document.firstProperty(todo, "RRULE"));
        QString value = QString::fromLatin1(ruleProperty.value);
        value.replace(countPart, QStringLiteral("\\1COUNT=") + QString::number(rule.count - next.index));
        copy.setProperty(todo, "RRULE", ruleProperty.lineWithValue(value.toLatin1()));
    }
    // A series completed as a whole stays so, as do the occurrences a
    // completed range override covers: only open overrides are open in the
    // new one.
    if (intoSeries) {
        // The range written into the series says whether its occurrences are
        // done, even in a series completed as a whole that it reopened.
        for (const QByteArray &name : {QByteArray("STATUS"), QByteArray("COMPLETED"), QByteArray("PERCENT-COMPLETE")}) {
            copy.removeProperty(todo, name);
            if (const int line = document.firstProperty(range, name); line >= 0)
                copy.addProperty(todo, document.property(line).lineWithValue(document.property(line).value));
        }
        if (!ReminderOccurrences::isCompleted(document, range))
            copy.setProperty(todo, "STATUS", "STATUS:NEEDS-ACTION");
    } else if (range >= 0 && !seriesCompleted && ReminderOccurrences::isCompleted(document, range)) {
        for (const QByteArray &name : {QByteArray("STATUS"), QByteArray("COMPLETED"), QByteArray("PERCENT-COMPLETE")}) {
            copy.removeProperty(todo, name);
            if (const int line = document.firstProperty(range, name); line >= 0)
                copy.addProperty(todo, document.property(line).lineWithValue(document.property(line).value));
        }
    } else if (!seriesCompleted) {
        copy.setProperty(todo, "STATUS", "STATUS:NEEDS-ACTION");
        copy.removeProperty(todo, "COMPLETED");
        copy.removeProperty(todo, "PERCENT-COMPLETE");
    }
    return copy.toBytes();
}

// Whether a file made by nextFile holds an open occurrence.
bool hasOpenOccurrence(const QByteArray &file)
{
    const IcsDocument document = IcsDocument::parse(file);
    for (int todo : document.calendarChildren("VTODO"))
        if (document.firstProperty(todo, "RECURRENCE-ID") < 0)
            return ReminderOccurrences(document, todo).firstOpen().has_value();
    return false;
}
}
}

namespace series = reminder_series;

bool ReminderSeries::isRecurring(const IcsDocument &document, int todo)
{
    return document.firstProperty(todo, "RRULE") >= 0;
}

std::optional<QByteArray> ReminderSeries::nextOccurrenceFile(const IcsDocument &document, int todo, const QString &uid,
                                                             const QByteArray &now, qint64 completedIndex,
                                                             bool seriesCompleted)
{
    const int ruleLine = document.firstProperty(todo, "RRULE");
    if (ruleLine < 0)
        return std::nullopt;
    QString why;
    const std::optional<RecurrenceRule> rule = RecurrenceRule::parse(document.property(ruleLine).value, &why);
    if (!rule)
        return std::nullopt;
    const ReminderOccurrences occurrences(document, todo);
    if (document.firstProperty(todo, "DTSTART") < 0 && document.firstProperty(todo, "DUE") < 0) {
        // A series without a date has no occurrence to move to: like
        // todoman, the next one is an open copy.
        const ReminderOccurrences::Occurrence same; // no place in time, COUNT as it was
        return series::nextFile(document, todo, uid, now, *rule, occurrences, same, same, false);
    }
    const std::optional<ReminderOccurrences::Occurrence> completed = occurrences.at(completedIndex);
    const std::optional<ReminderOccurrences::Occurrence> next = occurrences.after(completedIndex);
    if (!completed || !next)
        return std::nullopt;
    // Where every later occurrence is completed (by overrides, or by the
    // series having been completed as a whole), the series ends here.
    QByteArray file = series::nextFile(document, todo, uid, now, *rule, occurrences, *completed, *next, seriesCompleted);
    if (!series::hasOpenOccurrence(file))
        return std::nullopt;
    return file;
}

int ReminderSeries::shownOccurrence(const IcsDocument &document, int todo)
{
    if (!isRecurring(document, todo) || document.calendarChildren("VTODO").size() < 2)
        return -1; // the common case, asked of every reminder listed, at no cost
    const ReminderOccurrences occurrences(document, todo);
    if (const std::optional<ReminderOccurrences::Occurrence> open = occurrences.firstOpen())
        return open->exact;
    IcsZoneResolver zones(document);
    const std::optional<IcsDateTime> anchor = series::anchorOf(document, todo, zones);
    return anchor ? series::movedOwn(occurrences, *anchor) : -1;
}

bool ReminderSeries::addOverrideForFirstOpen(IcsDocument &document, int todo)
{
    if (!isRecurring(document, todo))
        return false;
    const ReminderOccurrences occurrences(document, todo);
    const std::optional<ReminderOccurrences::Occurrence> open = occurrences.firstOpen();
    if (!open || open->index == 0 || open->exact >= 0)
        return false;
    const int anchorLine =
        document.firstProperty(todo, "DTSTART") >= 0 ? document.firstProperty(todo, "DTSTART") : document.firstProperty(todo, "DUE");
    const std::optional<series::WrittenTime> anchor = series::writtenTime(document, todo, document.property(anchorLine).name);
    if (!anchor)
        return false;
    // The series' lines at the occurrence, with the texts of a range
    // override in force, in a calendar of their own.
    IcsDocument part = IcsDocument::parse(document.toBytes());
    for (int c : part.calendarChildren("VTODO"))
        if (c != todo)
            part.removeComponent(c);
    for (const QByteArray &name : {QByteArray("RRULE"), QByteArray("RDATE"), QByteArray("EXDATE"), QByteArray("EXRULE")})
        part.removeProperty(todo, name);
    const Wall shift = open->wall - anchor->wall;
    series::shiftTime(part, document, todo, "DTSTART", shift + occurrences.rangeShift(*open));
    series::shiftTime(part, document, todo, "DUE", shift + occurrences.rangeDueShift(*open));
    if (open->range >= 0)
        for (int line : document.component(open->range).properties) {
            const IcsProperty &property = document.property(line);
            if (series::changesLaterOccurrences(property.name))
                part.setProperty(todo, property.name, property.lineWithValue(property.value));
        }
    IcsProperty named = *anchor->property;
    named.name = "RECURRENCE-ID";
    part.setProperty(todo, "RECURRENCE-ID", named.lineWithValue(series::valueAt(*anchor, open->wall)));
    const IcsDocument alone = IcsDocument::parse(part.toBytes());
    const QList<int> todos = alone.calendarChildren("VTODO");
    if (todos.size() != 1)
        return false;
    document.addComponentText(alone.componentText(todos.first()));
    return true;
}

bool ReminderSeries::splitRange(IcsDocument &document, int range)
{
    const int named = document.firstProperty(range, "RECURRENCE-ID");
    const int uid = document.firstProperty(range, "UID");
    if (named < 0 || uid < 0 || document.property(named).param("RANGE").toUpper() != "THISANDFUTURE")
        return false;
    int todo = -1;
    for (int other : document.calendarChildren("VTODO"))
        if (const int line = document.firstProperty(other, "UID"); line >= 0 && isRecurring(document, other)
            && document.property(line).text() == document.property(uid).text()
            && document.firstProperty(other, "RECURRENCE-ID") < 0)
            todo = other;
    if (todo < 0)
        return false;
    const ReminderOccurrences occurrences(document, todo);
    IcsZoneResolver zones(document);
    const std::optional<ReminderOccurrences::Occurrence> own =
        occurrences.named(IcsDateTime::read(document.property(named), zones));
    if (!own)
        return false;
    std::optional<ReminderOccurrences::Occurrence> next = occurrences.after(own->index);
    while (next && next->exact >= 0)
        next = occurrences.after(next->index);
    if (!next)
        return false;
    // The occurrence's own VTODO: the range's lines, for that one alone.
    IcsDocument part = IcsDocument::parse(document.toBytes());
    IcsProperty alone = part.property(named);
    alone.params.removeIf([](const IcsParameter &param) { return param.name.toUpper() == "RANGE"; });
    part.setProperty(range, "RECURRENCE-ID", alone.lineWithValue(alone.value.trimmed()));
    const QByteArray text = IcsDocument::parse(part.toBytes()).componentText(range);
    // The range from the next instance on, its times as far from it as from its own.
    const Wall by = next->wall - own->wall;
    for (const QByteArray &name : {QByteArray("RECURRENCE-ID"), QByteArray("DTSTART"), QByteArray("DUE")})
        series::shiftTime(document, document, range, name, by);
    document.addComponentText(text);
    return true;
}

bool ReminderSeries::hasLaterMovedOccurrences(const IcsDocument &document, int todo)
{
    if (!isRecurring(document, todo) || document.calendarChildren("VTODO").size() < 2)
        return false;
    IcsZoneResolver zones(document);
    const std::optional<IcsDateTime> anchor = series::anchorOf(document, todo, zones);
    const ReminderOccurrences occurrences(document, todo);
    for (const ReminderOccurrences::Override &moved : occurrences.overrides())
        if (!anchor || ReminderOccurrences::compare(moved.recurrenceId, *anchor) > 0)
            return true;
    return false;
}

QList<int> ReminderSeries::endSeriesAt(IcsDocument &document, int todo, bool seriesGoesOn)
{
    const ReminderOccurrences occurrences(document, todo);
    const std::optional<ReminderOccurrences::Occurrence> open = occurrences.firstOpen();
    // The occurrences added (RDATE) before the series' next one stay here,
    // with their overrides; the later ones go on with the series.
    const ReminderAddedDates added(document, todo);
    const std::optional<ReminderOccurrences::Occurrence> next = occurrences.after(open ? open->index : 0);
    const IcsDateTime nextAt = next ? next->recurrenceId : IcsDateTime();
    if (seriesGoesOn)
        added.keep(document, todo, nextAt, true);
    if (open && open->index > 0) {
        // Earlier occurrences were completed by another program: the series
        // stays theirs up to this one, every occurrence of it completed.
        if (seriesGoesOn) {
            for (const ReminderOccurrences::Override &other : occurrences.overrides())
                if (ReminderOccurrences::compare(other.recurrenceId, open->recurrenceId) > 0
                    && !added.namesOneBefore(other.recurrenceId, nextAt))
                    document.removeComponent(other.component);
            const int rule = document.firstProperty(todo, "RRULE");
            document.setProperty(todo, "RRULE", series::ruleEndingAt(document.property(rule), open->index + 1));
        }
        QList<int> out{todo};
        for (int also : {open->exact, open->range})
            if (also >= 0 && !out.contains(also))
                out.append(also);
        return out;
    }
    IcsZoneResolver zones(document);
    const std::optional<IcsDateTime> anchor = series::anchorOf(document, todo, zones);
    const int own = anchor ? series::movedOwn(occurrences, *anchor) : -1;
    bool othersKept = false; // moved occurrences that still name the VTODO
    for (const ReminderOccurrences::Override &other : occurrences.overrides()) {
        if (other.component == own)
            continue;
        if (seriesGoesOn && anchor && ReminderOccurrences::compare(other.recurrenceId, *anchor) > 0
            && !added.namesOneBefore(other.recurrenceId, nextAt))
            document.removeComponent(other.component);
        else
            othersKept = true;
    }
    if (seriesGoesOn)
        document.removeProperty(todo, "RRULE");
    if (own < 0)
        return {todo};
    // The VTODO stays where it still names other occurrences: moved ones,
    // or later ones of its rule (all completed, or the series would go on).
    if (othersKept || (!seriesGoesOn && occurrences.after(0)))
        return {todo, own};
    document.removeComponent(todo);
    document.removeProperty(own, "RECURRENCE-ID");
    return {own};
}

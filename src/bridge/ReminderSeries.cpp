#include "bridge/ReminderSeries.h"

#include "bridge/IcsDateTime.h"
#include "bridge/IcsZoneResolver.h"
#include "bridge/RecurrenceRule.h"
#include "bridge/RecurrenceWalker.h"

#include <QRegularExpression>
#include <QSet>

// A namespace of its own: the bridge's sources are compiled together in batches.
namespace reminder_series {
namespace {
using Wall = RecurrenceWalker::Wall;

// How far ahead the next occurrence is looked for (its cost is bounded by
// the walker's steps).
constexpr Wall horizonSeconds = Wall(1000) * 366 * 24 * 3600;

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

// A property's content line with its parameters and another value.
QByteArray lineWithValue(const IcsProperty &property, const QByteArray &value)
{
    QByteArray line = property.name;
    for (const IcsParameter &param : property.params) {
        line += ';' + param.name + '=';
        for (qsizetype i = 0; i < param.values.size(); ++i) {
            const QByteArray &v = param.values.at(i);
            const bool quote = v.contains(':') || v.contains(';') || v.contains(',');
            line += (i ? "," : "") + (quote ? '"' + v + '"' : v);
        }
    }
    return line + ':' + value;
}

// Whether a wall-clock occurrence lies past the rule's UNTIL: a UTC UNTIL is
// an instant, compared with the occurrence's instant in the anchor's zone;
// a date or a local UNTIL is compared as written. UNTIL itself occurs.
std::function<bool(Wall)> untilOf(const RecurrenceRule &rule, const IcsDateTime &anchor)
{
    if (!rule.hasUntil)
        return [](Wall) { return false; };
    if (anchor.isDate || rule.untilIsDate) {
        const QDate last = rule.untilDate;
        return [last](Wall wall) { return RecurrenceWalker::dateOf(wall) > last; };
    }
    if (rule.untilIsUtc) {
        const QDateTime until(rule.untilDate, rule.untilTime, Qt::UTC);
        return [until, anchor](Wall wall) {
            return anchor.at(RecurrenceWalker::dateOf(wall), RecurrenceWalker::timeOf(wall)).instant() > until;
        };
    }
    const Wall until = RecurrenceWalker::wallOf(rule.untilDate, rule.untilTime);
    return [until](Wall wall) { return wall > until; };
}

// The EXDATEs of a VTODO: days, and instants of date-time values.
struct Exclusions
{
    QSet<QDate> days;
    QSet<qint64> instants;
};

Exclusions exclusionsOf(const IcsDocument &document, int todo, const IcsDateTime &anchor, IcsZoneResolver &zones)
{
    Exclusions out;
    for (int line : document.properties(todo, "EXDATE"))
        for (const IcsDateTime &value : IcsDateTime::readList(document.property(line), zones)) {
            if (!value.valid)
                continue;
            if (value.isDate || anchor.isDate)
                out.days.insert(value.date);
            else
                out.instants.insert(value.instant().toSecsSinceEpoch());
        }
    return out;
}

// The next occurrence after the anchor and how many occurrences of the
// rule the exclusions skipped before it; nothing when the series ends. The
// rule is walked with the clock of the anchor's zone: a time the clock
// skips is moved forward, and an instance it lands on (the same instant as
// the anchor or an instance before it) is that one, neither counted again
// nor its next occurrence.
struct NextOccurrence
{
    Wall wall = 0;
    qint64 skipped = 0;
};

std::optional<NextOccurrence> nextAfter(const RecurrenceRule &rule, const WrittenTime &anchor,
                                        const IcsDateTime &anchorValue, const Exclusions &excluded)
{
    RecurrenceWalker::Budget budget;
    budget.stepsLeft = ReminderSeries::maxSteps;
    std::optional<NextOccurrence> found;
    qint64 skipped = 0;
    const std::optional<RecurrenceWalker::Clock> clock = anchorValue.clock();
    QDateTime latest = anchorValue.instant();
    RecurrenceWalker::walk(rule, anchor.wall, anchor.isDate, anchor.wall + 1, anchor.wall + horizonSeconds,
                           untilOf(rule, anchorValue), [&](Wall wall) {
                               const QDate date = RecurrenceWalker::dateOf(wall);
                               const QDateTime instant = anchorValue.at(date, RecurrenceWalker::timeOf(wall)).instant();
                               if (latest.isValid() && instant.isValid()) {
                                   if (instant <= latest)
                                       return true; // merged with one already passed
                                   latest = instant;
                               }
                               if (excluded.days.contains(date)
                                   || (!anchor.isDate && excluded.instants.contains(instant.toSecsSinceEpoch()))) {
                                   ++skipped;
                                   return true;
                               }
                               found = NextOccurrence{wall, skipped};
                               return false;
                           }, budget, clock ? &*clock : nullptr);
    return found;
}

// The VTODOs of the file that move occurrences of a recurring one: the same
// UID and a RECURRENCE-ID, with the occurrence each names.
struct Moved
{
    int component = -1;
    IcsDateTime occurrence;
};

QList<Moved> movedOccurrences(const IcsDocument &document, int todo, IcsZoneResolver &zones)
{
    QList<Moved> out;
    const int uidLine = document.firstProperty(todo, "UID");
    if (uidLine < 0 || document.firstProperty(todo, "RRULE") < 0)
        return out;
    const QString uid = document.property(uidLine).text();
    for (int other : document.calendarChildren("VTODO")) {
        const int otherUid = document.firstProperty(other, "UID");
        const int recurrenceId = document.firstProperty(other, "RECURRENCE-ID");
        if (other == todo || otherUid < 0 || recurrenceId < 0 || document.property(otherUid).text() != uid)
            continue;
        const IcsDateTime occurrence = IcsDateTime::read(document.property(recurrenceId), zones);
        if (occurrence.valid)
            out.append(Moved{other, occurrence});
    }
    return out;
}

// How a RECURRENCE-ID compares with an occurrence of the series: by day
// where either is a date (a date-time RECURRENCE-ID may name a day of a
// date series), else as instants.
int compareOccurrence(const IcsDateTime &recurrenceId, const IcsDateTime &occurrence)
{
    if (recurrenceId.isDate || occurrence.isDate)
        return recurrenceId.date < occurrence.date ? -1 : (recurrenceId.date > occurrence.date ? 1 : 0);
    const qint64 a = recurrenceId.instant().toSecsSinceEpoch();
    const qint64 b = occurrence.instant().toSecsSinceEpoch();
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The value the series is counted from: DTSTART, or DUE where there is none.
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

// Where the next occurrence lies, as a shift of the wall-clock times of
// DTSTART and DUE, and the COUNT left from there.
struct Step
{
    Wall shift = 0;
    qint64 count = 0;
};

// The new file: the VTODO and the file's time zones, in the file's own
// calendar lines and line ends, moved by the step and open again.
// The moved occurrences in `carried` go along, with the new UID.
QByteArray nextFile(const IcsDocument &document, int todo, const QString &uid, const QByteArray &now,
                    const RecurrenceRule &rule, const Step &step, const QList<int> &carried)
{
    IcsDocument copy = IcsDocument::parse(document.toBytes());
    for (int c = 0; c < copy.components().size(); ++c) {
        const IcsDocument::Component &component = copy.component(c);
        const bool calendarChild = component.parent >= 0 && copy.component(component.parent).name == "VCALENDAR";
        if (calendarChild && c != todo && component.name != "VTIMEZONE" && !carried.contains(c))
            copy.removeComponent(c);
    }
    for (int moved : carried) {
        copy.setProperty(moved, "UID", "UID:" + IcsProperty::escapeText(uid));
        copy.setProperty(moved, "DTSTAMP", "DTSTAMP:" + now);
    }
    copy.setProperty(todo, "UID", "UID:" + IcsProperty::escapeText(uid));
    copy.setProperty(todo, "DTSTAMP", "DTSTAMP:" + now);
    copy.setProperty(todo, "LAST-MODIFIED", "LAST-MODIFIED:" + now);
    for (const QByteArray &name : {QByteArray("DTSTART"), QByteArray("DUE")})
        if (const std::optional<WrittenTime> time = writtenTime(document, todo, name))
            copy.setProperty(todo, name, lineWithValue(*time->property, valueAt(*time, time->wall + step.shift)));
    if (step.count != rule.count) {
        static const QRegularExpression countPart(QStringLiteral("(^|;)COUNT=[0-9]+"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const IcsProperty &ruleProperty = document.property(document.firstProperty(todo, "RRULE"));
        QString value = QString::fromLatin1(ruleProperty.value);
        value.replace(countPart, QStringLiteral("\\1COUNT=") + QString::number(step.count));
        copy.setProperty(todo, "RRULE", lineWithValue(ruleProperty, value.toLatin1()));
    }
    copy.setProperty(todo, "STATUS", "STATUS:NEEDS-ACTION");
    copy.removeProperty(todo, "COMPLETED");
    copy.removeProperty(todo, "PERCENT-COMPLETE");
    return copy.toBytes();
}
}
}

namespace series = reminder_series;


bool ReminderSeries::isRecurring(const IcsDocument &document, int todo)
{
    return document.firstProperty(todo, "RRULE") >= 0;
}

std::optional<QByteArray> ReminderSeries::nextOccurrenceFile(const IcsDocument &document, int todo, const QString &uid,
                                                             const QByteArray &now)
{
    const int ruleLine = document.firstProperty(todo, "RRULE");
    if (ruleLine < 0)
        return std::nullopt;
    QString why;
    const std::optional<RecurrenceRule> rule = RecurrenceRule::parse(document.property(ruleLine).value, &why);
    if (!rule)
        return std::nullopt;

    series::Step step{0, rule->count};
    QList<int> carried;
    std::optional<series::WrittenTime> anchor = series::writtenTime(document, todo, "DTSTART");
    if (!anchor)
        anchor = series::writtenTime(document, todo, "DUE");
    // A series without a date has no occurrence to move to: like todoman,
    // the next one is an open copy.
    if (anchor) {
        IcsZoneResolver zones(document);
        const IcsDateTime anchorValue = IcsDateTime::read(*anchor->property, zones);
        if (!anchorValue.valid)
            return std::nullopt;
        const auto next = series::nextAfter(*rule, *anchor, anchorValue,
                                            series::exclusionsOf(document, todo, anchorValue, zones));
        if (!next)
            return std::nullopt;
        step.shift = next->wall - anchor->wall;
        if (step.count > 0)
            step.count -= 1 + next->skipped;
        for (const series::Moved &moved : series::movedOccurrences(document, todo, zones))
            if (series::compareOccurrence(moved.occurrence, anchorValue) > 0)
                carried.append(moved.component);
    }
    return series::nextFile(document, todo, uid, now, *rule, step, carried);
}

int ReminderSeries::movedOwnOccurrence(const IcsDocument &document, int todo)
{
    if (!isRecurring(document, todo) || document.calendarChildren("VTODO").size() < 2)
        return -1; // the common case, asked of every reminder listed, at no cost
    IcsZoneResolver zones(document);
    const std::optional<IcsDateTime> anchor = series::anchorOf(document, todo, zones);
    if (!anchor)
        return -1;
    for (const series::Moved &moved : series::movedOccurrences(document, todo, zones))
        if (series::compareOccurrence(moved.occurrence, *anchor) == 0)
            return moved.component;
    return -1;
}

bool ReminderSeries::hasLaterMovedOccurrences(const IcsDocument &document, int todo)
{
    if (!isRecurring(document, todo) || document.calendarChildren("VTODO").size() < 2)
        return false;
    IcsZoneResolver zones(document);
    const std::optional<IcsDateTime> anchor = series::anchorOf(document, todo, zones);
    for (const series::Moved &moved : series::movedOccurrences(document, todo, zones))
        if (!anchor || series::compareOccurrence(moved.occurrence, *anchor) > 0)
            return true;
    return false;
}

QList<int> ReminderSeries::endSeriesAt(IcsDocument &document, int todo, bool seriesGoesOn)
{
    IcsZoneResolver zones(document);
    const std::optional<IcsDateTime> anchor = series::anchorOf(document, todo, zones);
    const QList<series::Moved> moved = series::movedOccurrences(document, todo, zones);
    const int own = movedOwnOccurrence(document, todo);
    bool othersKept = false; // moved occurrences that still name the VTODO
    for (const series::Moved &other : moved) {
        if (other.component == own)
            continue;
        if (seriesGoesOn && anchor && series::compareOccurrence(other.occurrence, *anchor) > 0)
            document.removeComponent(other.component);
        else
            othersKept = true;
    }
    if (seriesGoesOn)
        document.removeProperty(todo, "RRULE");
    if (own < 0)
        return {todo};
    if (othersKept)
        return {todo, own};
    document.removeComponent(todo);
    document.removeProperty(own, "RECURRENCE-ID");
    return {own};
}

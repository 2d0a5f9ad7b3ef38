/*
 * Sets and reads the due date of a VTODO, either as a date-time or as a whole day. For a
 * date-time, set reads the old due and the old form first, writes the new DUE, and then lets
 * keepStartBeforeDue adjust DTSTART. setDay does the same work in calendar days, with oldDay as
 * its source for the old due date. The old values must be read before the first write, because DUE
 * is overwritten and DURATION removed on the way.
 */
#include "bridge/ReminderDueDate.h"

#include "bridge/IcsDateTime.h"
#include "bridge/IcsZoneResolver.h"

#include <libical/ical.h>

namespace {
QByteArray dayValue(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}
}

void ReminderDueDate::set(IcsDocument &document, int todo, const QDateTime &given, bool zoneGiven)
{
    // Due dates are kept to the minute.
    const qint64 seconds = given.toSecsSinceEpoch();
    // Rounds down to the minute, also before 1970, where % gives a negative remainder: for -30
    // seconds, (-30 + 60) % 60 is 30, and the result is -60, not 0.
    const QDateTime due = QDateTime::fromSecsSinceEpoch(seconds - (seconds % 60 + 60) % 60, Qt::UTC);
    const QDateTime oldDue = takeOldDue(document, todo);
    // The form comes from the DUE line as it was, so this has to run before setProperty replaces
    // that line.
    const Form form = formOf(document, document.firstProperty(todo, "DUE"), zoneGiven);
    document.setProperty(todo, "DUE", lineAt("DUE", form, due));
    keepStartBeforeDue(document, todo, oldDue, due, form);
}

ReminderDueDate::Form ReminderDueDate::formOf(const IcsDocument &document, int line, bool zoneGiven)
{
    Form form;
    form.zone = IcsZone::floating();
    const IcsProperty *was = line >= 0 ? &document.property(line) : nullptr;
    if (!was || was->param("VALUE").toUpper() == "DATE") {
        form.utc = zoneGiven;
        return form;
    }
    if (was->value.trimmed().endsWith('Z')) {
        form.utc = true;
        return form;
    }
    const QByteArray tzid = was->param("TZID");
    if (tzid.isEmpty()) {
        form.utc = zoneGiven;
        return form;
    }
    IcsZoneResolver zones(document);
    const std::shared_ptr<const IcsZone> zone = zones.zone(tzid);
    form.tzid = tzid;
    form.zone = zone;
    // lineAt uses form.zone without a null check once utc is false, so a missing zone must set utc
    // here.
    form.utc = !zone || zone->isUnreadable();
    return form;
}

QByteArray ReminderDueDate::lineAt(const QByteArray &name, const Form &form, const QDateTime &instant)
{
    static const QString minute = QStringLiteral("yyyyMMdd'T'HHmm'00'");
    const QByteArray utc = name + ':' + instant.toUTC().toString(minute).toLatin1() + 'Z';
    if (form.utc)
        return utc;
    const qint64 seconds = instant.toSecsSinceEpoch();
    // The wall-clock time is carried in a QDateTime marked as UTC, so that its date and time come
    // out unconverted. With an offset of 7200, the instant 10:00 UTC gives a wall time of 12:00.
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(seconds + form.zone->offsetAt(seconds), Qt::UTC);
    // The second of two times the clock shows twice reads as the first.
    if (form.zone->toInstant(wall.date(), wall.time()) != instant)
        return utc;
    if (form.tzid.isEmpty())
        return name + ':' + wall.toString(minute).toLatin1();
    // A parameter value that holds a colon, semicolon or comma must be quoted, or a reader would
    // end the TZID too early.
    const bool quote = form.tzid.contains(':') || form.tzid.contains(';') || form.tzid.contains(',');
    return name + ";TZID=" + (quote ? '"' + form.tzid + '"' : form.tzid) + ':' + wall.toString(minute).toLatin1();
}

void ReminderDueDate::keepStartBeforeDue(IcsDocument &document, int todo, const QDateTime &oldDue,
                                         const QDateTime &due, const Form &dueForm)
{
    const int line = document.firstProperty(todo, "DTSTART");
    if (line < 0)
        return;
    IcsZoneResolver zones(document);
    const IcsDateTime start = IcsDateTime::read(document.property(line), zones);
    const QDateTime startAt = start.instant();
    // A date-time start already before the due date is left alone. A DATE start goes on even when
    // it is early enough, since it has to be rewritten as a date-time to match the DUE.
    if (!start.valid || !startAt.isValid() || (!start.isDate && startAt < due))
        return;
    // A DATE start is its day's first moment; a date-time keeps its own form.
    const Form form = start.isDate ? dueForm : formOf(document, line, false);
    // Only a DATE start can take the first branch. The second keeps the old distance: with a start
    // at 08:00, an old due at 10:00 and a new due at 07:00, the two hours are kept and the start
    // becomes 05:00. The old due must lie after the start, or the moved start would not come
    // before the new due.
    if (startAt < due)
        document.setProperty(todo, "DTSTART", lineAt("DTSTART", form, startAt));
    else if (oldDue.isValid() && oldDue > startAt)
        document.setProperty(todo, "DTSTART", lineAt("DTSTART", form, due.addSecs(-startAt.secsTo(oldDue))));
    else
        document.removeProperty(todo, "DTSTART");
}

QDateTime ReminderDueDate::plusDuration(const IcsDateTime &start, const QByteArray &duration)
{
    const icaldurationtype length = icaldurationtype_from_string(duration.trimmed().constData());
    if (!start.valid || icaldurationtype_is_bad_duration(length))
        return {};
    const int sign = length.is_neg ? -1 : 1;
    const qint64 days = sign * qint64(length.weeks * 7 + length.days);
    const qint64 seconds = sign * qint64(length.hours * 3600 + length.minutes * 60 + length.seconds);
    // Days are added to the written date and only then resolved to an instant, while the smaller
    // units are added to that instant. For P1DT2H this means the same clock time on the next day,
    // then exactly 7200 seconds more.
    const QDateTime at = days ? start.at(start.date.addDays(days), start.time).instant() : start.instant();
    return at.isValid() ? at.addSecs(seconds) : at;
}

QDateTime ReminderDueDate::dueOf(const IcsDocument &document, int todo)
{
    IcsZoneResolver zones(document);
    // A DUE settles the answer once it is present: if it cannot be read, DURATION is not tried
    // instead.
    if (const int due = document.firstProperty(todo, "DUE"); due >= 0)
        return IcsDateTime::read(document.property(due), zones).instant();
    const int duration = document.firstProperty(todo, "DURATION");
    const int start = document.firstProperty(todo, "DTSTART");
    if (duration < 0 || start < 0)
        return {};
    return plusDuration(IcsDateTime::read(document.property(start), zones), document.property(duration).value);
}

QDateTime ReminderDueDate::takeOldDue(IcsDocument &document, int todo)
{
    const QDateTime oldDue = dueOf(document, todo);
    // DUE and DURATION exclude each other: the due date set replaces it.
    document.removeProperty(todo, "DURATION");
    return oldDue;
}

bool ReminderDueDate::isDay(const IcsDocument &document, int todo)
{
    return oldDay(document, todo).has_value();
}

std::optional<QDate> ReminderDueDate::oldDay(const IcsDocument &document, int todo)
{
    bool isDate = false;
    QDate date;
    QTime time;
    bool utc = false;
    if (const int line = document.firstProperty(todo, "DUE"); line >= 0) {
        // Here too a DUE decides alone: one that is unreadable or has a time gives no day,
        // whatever DTSTART and DURATION say.
        if (IcsDateTime::parseValue(document.property(line).value.trimmed(), &isDate, &date, &time, &utc) && isDate)
            return date;
        return std::nullopt;
    }
    // Without a DUE, a DATE start and a DURATION of whole days make a due
    // date that is a day.
    const int duration = document.firstProperty(todo, "DURATION");
    const int start = document.firstProperty(todo, "DTSTART");
    if (duration < 0 || start < 0
        || !IcsDateTime::parseValue(document.property(start).value.trimmed(), &isDate, &date, &time, &utc) || !isDate)
        return std::nullopt;
    const icaldurationtype length = icaldurationtype_from_string(document.property(duration).value.trimmed().constData());
    // The units count as written: a duration of 24 hours is not a whole day here, because its
    // hours are not zero.
    if (icaldurationtype_is_bad_duration(length) || length.is_neg || length.hours || length.minutes || length.seconds)
        return std::nullopt;
    return date.addDays(qint64(length.weeks) * 7 + length.days);
}

void ReminderDueDate::setDay(IcsDocument &document, int todo, const QDate &due)
{
    // Must come before the DUE is written and DURATION removed, since oldDay reads both.
    const std::optional<QDate> oldDue = oldDay(document, todo);
    document.setProperty(todo, "DUE", "DUE;VALUE=DATE:" + dayValue(due));
    document.removeProperty(todo, "DURATION");
    const int line = document.firstProperty(todo, "DTSTART");
    if (line < 0)
        return;
    // DTSTART and DUE are of one value type: a start with a time becomes
    // the day it falls on here.
    IcsZoneResolver zones(document);
    const IcsDateTime start = IcsDateTime::read(document.property(line), zones);
    if (!start.valid) {
        document.removeProperty(todo, "DTSTART");
        return;
    }
    const QDateTime startAt = start.instant();
    // A start with a time is turned into the local day of its instant, which can differ from the
    // date written in its own zone. The written date serves where there is no valid instant.
    QDate startDay = start.isDate || !startAt.isValid() ? start.date : startAt.toLocalTime().date();
    // The start lies before the due date: where it would not, it keeps the
    // days it lay before the old one, or goes where nothing says how many.
    if (startDay >= due) {
        if (!oldDue || *oldDue <= startDay) {
            document.removeProperty(todo, "DTSTART");
            return;
        }
        // The old due day is later than the start here, so the result lies at least one day before
        // the new one. With a start on the 8th, an old due on the 10th and a new due on the 5th,
        // the start moves to the 3rd.
        startDay = due.addDays(-startDay.daysTo(*oldDue));
    }
    // A DATE start whose day did not change keeps its line untouched.
    if (!start.isDate || startDay != start.date)
        document.setProperty(todo, "DTSTART", "DTSTART;VALUE=DATE:" + dayValue(startDay));
}

/*
 * Turns one component of a parsed iCalendar document into a CalendarEvent. The start is settled
 * first, because the all-day choice, the end and the length of each instance are computed from it;
 * the descriptive fields follow, and recurrence comes last. Date values are read through the zone
 * resolver the caller passes in. Many unusable values fall back to a default, while an unusable
 * start refuses the event unless its zone gives a reason to report.
 */
#include "bridge/CalendarEvent.h"

#include "bridge/IcsDocument.h"
#include "bridge/IcsZoneResolver.h"

#include <libical/ical.h>

namespace {
std::optional<QString> textOf(const IcsDocument &document, int component, const QByteArray &name)
{
    // A negative index means the property is absent. Absent gives nullopt while a present property
    // gives its text, even if empty, so replies can tell the two apart.
    const int line = document.firstProperty(component, name);
    if (line < 0)
        return std::nullopt;
    return document.property(line).text();
}

QString attendeeStatus(const QByteArray &partstat)
{
    // Compared without regard to case; a value outside these four, DELEGATED for example, ends as
    // "unknown".
    const QByteArray upper = partstat.toUpper();
    if (upper == "NEEDS-ACTION")
        return QStringLiteral("pending");
    if (upper == "ACCEPTED")
        return QStringLiteral("accepted");
    if (upper == "DECLINED")
        return QStringLiteral("declined");
    if (upper == "TENTATIVE")
        return QStringLiteral("tentative");
    return QStringLiteral("unknown");
}

// The end: DTEND, else DURATION, else the start (a whole day for a date),
// and the length each instance has.
void readEnd(const IcsDocument &document, int component, IcsZoneResolver &zones, CalendarEvent &event)
{
    // DTEND gives every instance the same exact length; DURATION's days and
    // weeks are calendar days, as long as the clock makes them (23 or 25
    // hours over a change), its hours, minutes and seconds exact.
    QDateTime end;
    // True when lengthDays and lengthSeconds were taken from DURATION itself, so the last block
    // must not overwrite them with the measured difference.
    bool nominal = false;
    if (const int line = document.firstProperty(component, "DTEND"); line >= 0) {
        end = IcsDateTime::read(document.property(line), zones).instant();
    } else if (const int line = document.firstProperty(component, "DURATION"); line >= 0) {
        const icaldurationtype duration = icaldurationtype_from_string(document.property(line).value.trimmed().constData());
        if (!icaldurationtype_is_bad_duration(duration)) {
            // libical keeps the parts as magnitudes with a separate sign, so the sign is applied
            // to both sums: -P1DT2H gives days -1 and seconds -7200.
            const int sign = duration.is_neg ? -1 : 1;
            const qint64 days = sign * qint64(duration.weeks * 7 + duration.days);
            const qint64 seconds = sign * qint64(duration.hours * 3600 + duration.minutes * 60 + duration.seconds);
            if (event.allDay && !seconds && days >= 0) {
                // The end is exclusive: P1W from 1 March gives 8 March.
                end = event.start.at(event.start.date.addDays(days), {}).instant();
            } else if (!event.allDay && days && event.startInstant.isValid()) {
                // P1DT2H from 10:00 on the day before a spring change ends at 12:00 the next day,
                // 25 hours later and not 26: the day is added on the calendar, then 7200 exact
                // seconds.
                nominal = true;
                event.lengthDays = days;
                event.lengthSeconds = seconds;
                end = event.start.at(event.start.date.addDays(days), event.start.time).instant().addSecs(seconds);
            } else {
                // The remaining cases, such as PT90M or an all-day event whose duration has a time
                // part, are counted in exact seconds.
                end = event.startInstant.addSecs(icaldurationtype_as_int(duration));
            }
        }
    } else if (event.allDay) {
        end = event.start.at(event.start.date.addDays(1), {}).instant();
    }
    // A missing, unreadable or backward end becomes the start. Clearing nominal lets the block
    // below replace lengths already set from DURATION: -P1D on a timed event has stored lengthDays
    // -1, which becomes 0.
    if (!end.isValid() || end < event.startInstant) {
        end = event.startInstant;
        nominal = false;
    }
    event.endInstant = end;
    if (!nominal) {
        event.lengthSeconds = event.startInstant.secsTo(end);
        // An all-day event whose end equals its start still lasts one day, so 0 is raised to 1.
        // Timed events keep 0 days and are measured in seconds alone.
        event.lengthDays = event.allDay ? std::max<qint64>(1, event.startInstant.date().daysTo(end.date())) : 0;
    }

}

// The revision's place in its series (RECURRENCE-ID) and the series' rules,
// dates and exceptions.
void readRecurrence(const IcsDocument &document, int component, IcsZoneResolver &zones, CalendarEvent &event)
{
    if (const int line = document.firstProperty(component, "RECURRENCE-ID"); line >= 0) {
        event.recurrenceId = IcsDateTime::read(document.property(line), zones);
        // With an unreadable RECURRENCE-ID the event is treated as an ordinary one, not as an
        // override.
        event.isOverride = event.recurrenceId.valid;
        event.thisAndFuture = document.property(line).param("RANGE").trimmed().toUpper() == "THISANDFUTURE";
    }
    // A rule that cannot be parsed does not fail the event: it is noted with its reason and the
    // other rules still apply.
    for (int line : document.properties(component, "RRULE")) {
        QString problem;
        const QByteArray text = document.property(line).value.trimmed();
        if (auto rule = RecurrenceRule::parse(text, &problem))
            event.rules.append(*rule);
        else
            event.ruleProblems.append(QStringLiteral("line %1: RRULE:%2 is not followed: %3")
                                          .arg(line + 1).arg(QString::fromUtf8(text), problem));
    }
    // dates and dateEnds are parallel lists, so both must grow together for an index to mean the
    // same RDATE in each.
    for (int line : document.properties(component, "RDATE")) {
        QList<QDateTime> ends;
        event.dates += IcsDateTime::readList(document.property(line), zones, &ends);
        event.dateEnds += ends;
    }
    for (int line : document.properties(component, "EXDATE"))
        event.exceptions += IcsDateTime::readList(document.property(line), zones);
}
}

std::optional<CalendarEvent> CalendarEvent::read(const IcsDocument &document, int component, IcsZoneResolver &zones,
                                                 const QString &fallbackUid, QString *why)
{
    CalendarEvent event;
    event.component = component;
    const int startLine = document.firstProperty(component, "DTSTART");
    if (startLine >= 0)
        event.start = IcsDateTime::read(document.property(startLine), zones);
    event.startInstant = event.start.instant();
    // Tested before the refusal below, which would otherwise drop an event whose start has no
    // instant without naming the zone. A zone with a problem that is readable and still gives this
    // start an instant passes both tests, and event.problem stays empty.
    if (event.start.valid && event.start.zone && !event.start.zone->problem().isEmpty()
        && (event.start.zone->isUnreadable() || !event.startInstant.isValid())) {
        // Kept, to be left out of replies by name and with the reason (a
        // zone that cannot be followed, or not to this time).
        event.problem = event.start.zone->problem();
    } else if (!event.start.valid || !event.startInstant.isValid()) {
        *why = QStringLiteral("event without a valid DTSTART");
        return std::nullopt;
    }
    event.allDay = event.start.isDate;
    const auto uid = textOf(document, component, "UID");
    event.uid = uid && !uid->isEmpty() ? *uid : fallbackUid;
    event.title = textOf(document, component, "SUMMARY").value_or(QString());
    event.notes = textOf(document, component, "DESCRIPTION");
    event.location = textOf(document, component, "LOCATION");
    if (const int line = document.firstProperty(component, "URL"); line >= 0)
        event.url = QString::fromUtf8(document.property(line).value);

    for (int line : document.properties(component, "ATTENDEE")) {
        const IcsProperty &property = document.property(line);
        CalendarAttendee attendee;
        const QString uri = QString::fromUtf8(property.value);
        attendee.name = QString::fromUtf8(property.param("CN"));
        if (attendee.name.isEmpty())
            attendee.name = uri;
        // "mailto:" has seven characters, hence mid(7); an address with another scheme is kept
        // whole. The lower case matters because the calendar provider looks the address up by
        // exact comparison.
        attendee.email = uri.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ? uri.mid(7) : uri;
        attendee.email = attendee.email.trimmed().toLower();
        attendee.status = attendeeStatus(property.param("PARTSTAT"));
        event.attendees.append(attendee);
    }
    if (const int line = document.firstProperty(component, "STATUS"); line >= 0) {
        // Another value leaves the status empty, and the reply then has no "status" key.
        const QByteArray status = document.property(line).value.trimmed().toUpper();
        if (status == "CONFIRMED")
            event.status = QStringLiteral("confirmed");
        else if (status == "TENTATIVE")
            event.status = QStringLiteral("tentative");
        else if (status == "CANCELLED")
            event.status = QStringLiteral("cancelled");
    }

    // Needs allDay, start and startInstant, so it must stay after they are set.
    readEnd(document, component, zones, event);

    // Text that is not a number gives 0, the same as a missing SEQUENCE.
    if (const int line = document.firstProperty(component, "SEQUENCE"); line >= 0)
        event.sequence = document.property(line).value.trimmed().toLongLong();
    if (const int line = document.firstProperty(component, "DTSTAMP"); line >= 0)
        event.stamp = IcsDateTime::read(document.property(line), zones).instant();

    readRecurrence(document, component, zones, event);
    return event;
}

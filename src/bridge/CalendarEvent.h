#pragma once

#include "bridge/IcsDateTime.h"
#include "bridge/RecurrenceRule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class IcsDocument;
class IcsZoneResolver;

struct CalendarAttendee
{
    QString name;   // CN, else the address as written
    QString email;  // lower case, "mailto:" removed
    QString status; // "pending", "accepted", "declined", "tentative", "unknown"
};

// One VEVENT as read once from its file: the values the calendar replies
// show, its own start and end, and its recurrence (rules, dates, exceptions).
struct CalendarEvent
{
    int component = -1;
    QString uid;
    QString title;
    std::optional<QString> notes;
    std::optional<QString> location;
    std::optional<QString> url;
    QList<CalendarAttendee> attendees;
    QString status; // "confirmed", "tentative", "cancelled" or empty

    IcsDateTime start;
    QDateTime startInstant;
    QDateTime endInstant;
    bool allDay = false;
    // The length of each instance: whole days for all-day events; for timed
    // events exact seconds, after calendar days where DURATION gives days.
    qint64 lengthSeconds = 0;
    qint64 lengthDays = 0;
    // Why the event cannot be placed in time (its zone's rules could not be
    // followed); empty for a sound event. Such an event is left out of
    // replies by name.
    QString problem;

    // Which revision this is: the highest SEQUENCE, then the latest DTSTAMP,
    // is the one in force.
    qint64 sequence = 0;
    QDateTime stamp;

    bool isOverride = false; // has RECURRENCE-ID
    IcsDateTime recurrenceId;
    bool thisAndFuture = false; // RANGE=THISANDFUTURE: later instances move alike
    QList<RecurrenceRule> rules;
    QStringList ruleProblems;      // rules that could not be read, and why
    QList<IcsDateTime> dates;      // RDATE
    QList<QDateTime> dateEnds;     // the end of each RDATE given as a PERIOD, else invalid
    QList<IcsDateTime> exceptions; // EXDATE

    bool recurs() const { return !rules.isEmpty() || !dates.isEmpty(); }

    // The event of a VEVENT; nothing (and a reason) without a usable DTSTART.
    static std::optional<CalendarEvent> read(const IcsDocument &document, int component, IcsZoneResolver &zones,
                                             const QString &fallbackUid, QString *why);
};

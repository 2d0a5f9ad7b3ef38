#pragma once

#include "bridge/IcsDateTime.h"
#include "bridge/IcsDocument.h"
#include "bridge/IcsZone.h"

#include <QByteArray>
#include <QDateTime>
#include <memory>
#include <optional>

// A reminder's due date as a request sets it. The DUE keeps the form the
// reminder's due date has (its TZID, UTC, or floating local time to the
// minute); a due given with its own zone ("Z" or an offset) is an instant
// and is never written as floating time. A DTSTART that would no longer lie
// before the due date, or is a DATE beside a DATE-TIME due, is moved with
// it (keeping the time from start to due where there was one) or, where
// nothing says how far before the due it lies, removed: the VTODO stays
// one that every RFC 5545 reader accepts. A due date replaces a DURATION
// (a VTODO has one or the other); a day given for a due date that is a day
// (VALUE=DATE, or a DATE start plus whole days) keeps it a day, and a DTSTART
// beside it becomes a day too.
class ReminderDueDate
{
public:
    static void set(IcsDocument &document, int todo, const QDateTime &due, bool zoneGiven);
    // Whether the VTODO's due date is a day: a DUE;VALUE=DATE, or without a
    // DUE a DATE start and a DURATION of whole days.
    static bool isDay(const IcsDocument &document, int todo);
    // Sets a due date that is a day on a VTODO whose due date is one.
    static void setDay(IcsDocument &document, int todo, const QDate &due);
    // When the VTODO is due: its DUE, or without one its DTSTART plus its
    // DURATION (RFC 5545 3.8.2.5); invalid when neither says.
    static QDateTime dueOf(const IcsDocument &document, int todo);
    // A start plus a DURATION value: its days and weeks are calendar days
    // of the start's zone (23 or 25 hours over a clock change), the rest
    // exact. Invalid for a DURATION that cannot be read.
    static QDateTime plusDuration(const IcsDateTime &start, const QByteArray &duration);

private:
    // How a date-time is written: in UTC, floating, or in a TZID's zone (a
    // TZID nobody defines is read as local time, and written so).
    struct Form
    {
        bool utc = false;
        QByteArray tzid;
        std::shared_ptr<const IcsZone> zone;
    };

    // The form of a written DATE-TIME (UTC when it cannot be followed), or
    // for none or a DATE, UTC when the caller named a zone, else floating.
    static Form formOf(const IcsDocument &document, int line, bool zoneGiven);
    // The property's line at an instant, in that form where the form can
    // name the instant (not a time the clock shows twice, second showing),
    // else in UTC.
    static QByteArray lineAt(const QByteArray &name, const Form &form, const QDateTime &instant);
    // The due date as written, or DTSTART plus DURATION; DURATION goes.
    static QDateTime takeOldDue(IcsDocument &document, int todo);
    // The day the VTODO is due on, where its due date is a day.
    static std::optional<QDate> oldDay(const IcsDocument &document, int todo);
    static void keepStartBeforeDue(IcsDocument &document, int todo, const QDateTime &oldDue, const QDateTime &due,
                                   const Form &dueForm);
};

#pragma once

#include "bridge/IcsDateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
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
    qint64 lengthSeconds = 0; // for timed events
    qint64 lengthDays = 0;    // for all-day events

    bool isOverride = false; // has RECURRENCE-ID
    IcsDateTime recurrenceId;
    QList<QByteArray> rules;
    QList<IcsDateTime> dates;      // RDATE
    QList<IcsDateTime> exceptions; // EXDATE

    bool recurs() const { return !rules.isEmpty() || !dates.isEmpty(); }

    // The event of a VEVENT; nothing (and a reason) without a usable DTSTART.
    static std::optional<CalendarEvent> read(const IcsDocument &document, int component, IcsZoneResolver &zones,
                                             const QString &fallbackUid, QString *why);
};

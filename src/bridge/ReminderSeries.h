#pragma once

#include "bridge/IcsDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A recurring reminder (a VTODO with an RRULE) completed one occurrence at a
// time, as todoman does it: the completed occurrence stays in its file as a
// single, completed reminder (its RRULE removed), and the series goes on in
// a new reminder of its own (a new UID and file) whose DTSTART and DUE are
// those of the next occurrence. The rule is followed from DTSTART, or from
// DUE where there is no DTSTART, by the bridge's bounded recurrence walker;
// EXDATEs are skipped; a COUNT counts down, so the series keeps the number
// of occurrences it was written with. Occurrences moved by another program
// (VTODOs of the same UID with a RECURRENCE-ID) go with the series: the
// later ones into the new reminder, and where the occurrence completed was
// moved, the moved one is what is completed.
class ReminderSeries
{
public:
    // Whether the VTODO has an RRULE.
    static bool isRecurring(const IcsDocument &document, int todo);

    // The text of the file for the series' next occurrence: the VTODO's own
    // lines (alarms and unknown properties included) with the new UID, the
    // next DTSTART and DUE, open again, with the file's calendar lines and
    // its time zones. Nothing when the VTODO does not recur, its rule cannot
    // be followed, or the series has no later occurrence (UNTIL or COUNT
    // reached): then completing it ends the series.
    static std::optional<QByteArray> nextOccurrenceFile(const IcsDocument &document, int todo, const QString &uid,
                                                        const QByteArray &now);

    // Makes the VTODO the single occurrence it was, when the series goes on
    // in a new reminder: its RRULE goes, and so do the moved occurrences
    // after it (the new reminder has them). Where its own occurrence was
    // moved, the moved one stands alone in its place (the VTODO goes, the
    // moved one loses its RECURRENCE-ID), unless other moved ones still
    // name the VTODO. Gives the VTODOs that now stand for the occurrence,
    // to be completed.
    static QList<int> endSeriesAt(IcsDocument &document, int todo, bool seriesGoesOn);

    // The VTODO of the same UID in the file that moves the VTODO's own
    // occurrence (its RECURRENCE-ID names the VTODO's DTSTART, or DUE where
    // there is no DTSTART), or -1. Only a recurring VTODO has one.
    static int movedOwnOccurrence(const IcsDocument &document, int todo);

    // Whether the file moves occurrences of the VTODO's series other than
    // its own (VTODOs of the same UID whose RECURRENCE-ID names a later one).
    static bool hasLaterMovedOccurrences(const IcsDocument &document, int todo);

    // Steps the walker may take to find the next occurrence.
    static constexpr qint64 maxSteps = 200000;
};

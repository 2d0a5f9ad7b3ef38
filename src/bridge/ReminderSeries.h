#pragma once

#include "bridge/IcsDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A recurring reminder (a VTODO with an RRULE) completed one occurrence at a
// time, as todoman does it: the completed occurrence stays in its file as a
// single, completed reminder (its RRULE removed, or ended there when earlier
// occurrences stay with it), and the series goes on in a new reminder of its
// own (a new UID and file) whose DTSTART and DUE are those of the next
// occurrence. The occurrence completed is the series' first open one (see
// ReminderOccurrences); a COUNT counts down, so the series keeps the number
// of occurrences it was written with. Occurrences changed by another program
// (VTODOs of the same UID with a RECURRENCE-ID) go with the series: the later
// ones into the new reminder, and where the occurrence completed was moved,
// the moved one is what is completed. A change made to an occurrence and
// all after it (RANGE=THISANDFUTURE) is carried into the new reminder.
class ReminderSeries
{
public:
    // Whether the VTODO has an RRULE.
    static bool isRecurring(const IcsDocument &document, int todo);

    // The text of the file for the series' occurrence after the rule's
    // instance number `completedIndex`: the VTODO's own lines (alarms and
    // unknown properties included) with the new UID, that occurrence's
    // DTSTART and DUE, open again, with the file's calendar lines and its
    // time zones. Nothing when the VTODO does not recur, its rule cannot be
    // followed, or the series has no later occurrence (UNTIL or COUNT
    // reached) or none that is open: then completing it ends the series.
    // `seriesCompleted`: the series was completed as a whole before this
    // completion, so the new reminder stays completed and only the
    // overrides it carries can be open.
    static std::optional<QByteArray> nextOccurrenceFile(const IcsDocument &document, int todo, const QString &uid,
                                                        const QByteArray &now, qint64 completedIndex = 0,
                                                        bool seriesCompleted = false);

    // Makes the VTODO the occurrences up to its first open one, when the
    // series goes on in a new reminder: its RRULE goes (or ends at that
    // occurrence when it is not the first), and so do the moved occurrences
    // after it (the new reminder has them). Where its own occurrence was
    // moved, the moved one stands alone in its place (the VTODO goes, the
    // moved one loses its RECURRENCE-ID), unless other moved ones, or later
    // occurrences of a series that does not go on, still name the VTODO.
    // Gives the VTODOs that now stand for the occurrence,
    // to be completed.
    static QList<int> endSeriesAt(IcsDocument &document, int todo, bool seriesGoesOn);

    // The VTODO of the same UID that holds the series' first open
    // occurrence, or -1 where the series' own lines hold it.
    static int shownOccurrence(const IcsDocument &document, int todo);

    // Gives the series' first open occurrence a VTODO of its own (a copy of
    // the series' lines at that occurrence, with its RECURRENCE-ID), where it
    // is not the series' first and has none, so that a change to it leaves
    // the others as they are. The document must be read again to see it.
    static bool addOverrideForFirstOpen(IcsDocument &document, int todo);

    // Completing the VTODO `range` of a change to an occurrence and all
    // after it (RANGE=THISANDFUTURE) completes that occurrence alone: it gets
    // a VTODO of its own (the range's lines, its RECURRENCE-ID without the
    // RANGE), and the range goes on from the series' next instance that has
    // no VTODO of its own, its times moved with it. False (nothing changed)
    // where the VTODO is no range of a series or no later instance is left
    // for it; else the document must be read again, and the occurrence's
    // VTODO is the one its RECURRENCE-ID value names.
    static bool splitRange(IcsDocument &document, int range);

    // Whether the file moves occurrences of the VTODO's series other than
    // its own (VTODOs of the same UID whose RECURRENCE-ID names a later one).
    static bool hasLaterMovedOccurrences(const IcsDocument &document, int todo);
};

#pragma once

#include "bridge/IcsDateTime.h"
#include "bridge/IcsDocument.h"
#include "bridge/RecurrenceRule.h"
#include "bridge/RecurrenceWalker.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>

// The occurrences of a recurring VTODO (its RRULE followed from DTSTART, or
// DUE where there is no DTSTART, EXDATEs left out) together with the VTODOs
// of the same UID that change single occurrences (RECURRENCE-ID), or one
// and all after it (RANGE=THISANDFUTURE), as another program writes them
// when it completes or moves one occurrence. An occurrence is open unless
// its override says it is completed, or, without one, the override in force
// for it from an earlier occurrence or the series itself does.
class ReminderOccurrences
{
public:
    using Wall = RecurrenceWalker::Wall;

    struct Override
    {
        int component = -1;
        IcsDateTime recurrenceId;
        bool thisAndFuture = false;
    };

    struct Occurrence
    {
        Wall wall = 0;               // the rule's instance, wall-clock time as DTSTART (DUE) is written
        IcsDateTime recurrenceId;    // the same as a value of the series' zone and kind
        qint64 index = 0;            // instances of the rule before it, those left out included
        int exact = -1;              // the override of this occurrence, or -1
        int range = -1;              // the THISANDFUTURE override in force for it, or -1
    };

    ReminderOccurrences(const IcsDocument &document, int series);

    // Whether the VTODO recurs by a rule that can be followed from a date.
    bool readable() const { return m_readable; }
    const QList<Override> &overrides() const { return m_overrides; }

    // The first open occurrence in the series' order, or nothing when every
    // occurrence is completed (or the rule cannot be followed). A series
    // without a date has one, the series itself, until it is completed.
    std::optional<Occurrence> firstOpen() const;
    // The first occurrence whose instance comes after the rule's instance
    // number `index` (exclusions skipped), or nothing when the series ends.
    std::optional<Occurrence> after(qint64 index) const;
    // The rule's instance number `index`, or nothing.
    std::optional<Occurrence> at(qint64 index) const;
    // The instance a RECURRENCE-ID names, or nothing.
    std::optional<Occurrence> named(const IcsDateTime &recurrenceId) const;

    // The component whose texts an occurrence shows: its override, else
    // the range override in force, else the series.
    int sourceOf(const Occurrence &occurrence) const;
    // How far (seconds) the range override in force moves the series'
    // instances (its DTSTART, or its DUE where the series has no DTSTART)
    // from its own instance; 0 without one.
    qint64 rangeShift(const Occurrence &occurrence) const;
    // How far it moves the series' due time: its due date against the
    // series' at its own instance; as far as the instances where it says
    // no due date.
    qint64 rangeDueShift(const Occurrence &occurrence) const;
    // The occurrence's due date: its override's, else the series' DUE at
    // the occurrence, moved as the range override in force moves it.
    QDateTime dueOf(const Occurrence &occurrence) const;

    // How an override's RECURRENCE-ID compares with an occurrence: by day
    // where either is a date, else as instants.
    static int compare(const IcsDateTime &recurrenceId, const IcsDateTime &occurrence);

    // STATUS says whether a task is completed; a COMPLETED time counts only
    // where there is no STATUS (some clients reopen a task by setting
    // STATUS:NEEDS-ACTION and leave its old COMPLETED time behind).
    static bool isCompleted(const IcsDocument &document, int todo);

    // Steps the walker may take to find an occurrence.
    static constexpr qint64 maxSteps = 200000;

private:
    // Visits the rule's instances from DTSTART on, in order, with their
    // number and whether an EXDATE leaves them out, until `visit` says stop.
    void walk(const std::function<bool(const Occurrence &, bool excluded)> &visit) const;
    void attachOverrides(Occurrence &occurrence) const;
    bool isOpen(const Occurrence &occurrence) const;

    const IcsDocument &m_document;
    int m_series = -1;
    bool m_readable = false;
    bool m_dateless = false; // a readable rule, and no DTSTART or DUE to follow it from
    RecurrenceRule m_rule;
    int m_anchorLine = -1;
    IcsDateTime m_anchor;
    Wall m_anchorWall = 0;
    QList<QDate> m_excludedDays;
    QList<qint64> m_excludedInstants;
    QList<Override> m_overrides;
};

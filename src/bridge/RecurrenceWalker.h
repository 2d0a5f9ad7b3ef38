#pragma once

#include "bridge/RecurrenceRule.h"

#include <QList>
#include <functional>
#include <utility>

// Follows one RRULE from its start over wall-clock time (a date and time
// read as if in UTC; zones are the caller's business) and visits the
// instances inside a window. It jumps straight to the window whenever the
// count of earlier instances is not needed or can be worked out, skips
// whole days (hours, minutes) that the rule's lists exclude, and stops when
// its budget of steps is spent, so a rule that matches rarely or never costs
// bounded work, the same on an idle machine and on a busy one.
class RecurrenceWalker
{
public:
    using Wall = qint64; // seconds; 0 is 1970-01-01 00:00:00 wall-clock time

    struct Budget
    {
        qint64 stepsLeft = 0;
        bool take()
        {
            ++t_threadSteps;
            return --stepsLeft >= 0;
        }

        // The steps of every walk this thread made so far, walks made
        // inside another walk's visits (a zone's rule followed for an
        // instance's offset) included: a caller that bounds a whole task
        // reads it before and during the task.
        static qint64 threadSteps() { return t_threadSteps; }

    private:
        static inline thread_local qint64 t_threadSteps = 0;
    };

    enum class End { Finished, Stopped, OverBudget };

    // The clock of the zone a rule is walked in, for COUNT: an instance at a
    // time the clock skips is moved forward, and one moved onto another
    // instance is that instance, counted once.
    struct Clock
    {
        // How far a wall-clock time the clock skips is moved; 0 elsewhere.
        std::function<qint64(Wall)> movedBy;
        // The skips between two wall-clock times: where each starts, and
        // how long it is.
        std::function<QList<std::pair<Wall, qint64>>(Wall, Wall)> skipsBetween;
    };

    // Visits (in order) every instance at or after `from` and not after `to`
    // until `visit` returns false. `afterUntil` says whether a wall-clock
    // time lies past the rule's UNTIL (compared by the caller, which knows
    // the zone). COUNT counts the rule's own instances from `start`, those
    // the clock merges once.
    static End walk(const RecurrenceRule &rule, Wall start, bool dateOnly, Wall from, Wall to,
                    const std::function<bool(Wall)> &afterUntil, const std::function<bool(Wall)> &visit,
                    Budget &budget, const Clock *clock = nullptr);

    static Wall wallOf(const QDate &date, const QTime &time);
    static QDate dateOf(Wall wall);
    static QTime timeOf(Wall wall);
};

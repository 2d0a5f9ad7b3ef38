#pragma once

#include "bridge/RecurrenceRule.h"

#include <QDeadlineTimer>
#include <functional>

// Follows one RRULE from its start over wall-clock time (a date and time
// read as if in UTC; zones are the caller's business) and visits the
// instances inside a window. It jumps straight to the window whenever the
// count of earlier instances is not needed or can be worked out, skips
// whole days (hours, minutes) that the rule's lists exclude, and stops when
// its budget of steps or time is spent, so a rule that matches rarely or
// never costs bounded work.
class RecurrenceWalker
{
public:
    using Wall = qint64; // seconds; 0 is 1970-01-01 00:00:00 wall-clock time

    struct Budget
    {
        QDeadlineTimer deadline{QDeadlineTimer::Forever};
        qint64 stepsLeft = 0;
        bool take()
        {
            if (--stepsLeft < 0)
                return false;
            return (stepsLeft & 1023) != 0 || !deadline.hasExpired();
        }
    };

    enum class End { Finished, Stopped, OverBudget };

    // Visits (in order) every instance at or after `from` and not after `to`
    // until `visit` returns false. `afterUntil` says whether a wall-clock
    // time lies past the rule's UNTIL (compared by the caller, which knows
    // the zone). COUNT counts the rule's own instances from `start`.
    static End walk(const RecurrenceRule &rule, Wall start, bool dateOnly, Wall from, Wall to,
                    const std::function<bool(Wall)> &afterUntil, const std::function<bool(Wall)> &visit,
                    Budget &budget);

    static Wall wallOf(const QDate &date, const QTime &time);
    static QDate dateOf(Wall wall);
    static QTime timeOf(Wall wall);
};

/*
 * Turns a recurrence rule into an ordered run of wall-clock instances and hands those inside a
 * window to a callback. Walk fills in the rule's defaults once and then answers calendar
 * questions: which days pass, where period k starts, which period holds a time. WindowWalk drives
 * it, first picking the period to begin with and counting what lies before it, then stepping
 * period by period and passing instances through take(), which applies the start, UNTIL, COUNT and
 * the window in that order. Counting ahead may run nested walks, and these draw on the same budget
 * as the outer one.
 */
#include "bridge/RecurrenceWalker.h"

#include <algorithm>
#include <optional>

namespace {
using Wall = RecurrenceWalker::Wall;
using Frequency = RecurrenceRule::Frequency;
constexpr qint64 kDay = 86400;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
// Ends the walk over day-or-longer periods even if the window reaches further. Shorter periods are
// bounded by the window's end instead.
constexpr int kLastYear = 9999;

// C++ division truncates toward zero, which would put times before 1970 on the wrong day: -1 /
// 86400 is 0, while floorDiv(-1, 86400) is -1, the day before the epoch. The divisor here is a
// positive length.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Rounds up by flooring the negated value: ceilDiv(5, 2) is -floorDiv(-5, 2) = 3. It finds the
// first period that starts at or after a given time.
qint64 ceilDiv(qint64 a, qint64 b)
{
    return -floorDiv(-a, b);
}

Wall dayWall(const QDate &date)
{
    return (date.toJulianDay() - kEpochJulianDay) * kDay;
}

QList<int> sortedUnique(QList<int> values)
{
    // std::unique drops only neighbouring duplicates, so the sort must come first. A duplicate
    // left in would yield the same instance twice and use up COUNT twice.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The first day of a week holding `date`, weeks starting on `weekStart`.
QDate weekStartOf(const QDate &date, int weekStart)
{
    // Adding 7 keeps the remainder from going negative. For a Wednesday (3) with weeks starting on
    // Sunday (7), (3 - 7 + 7) % 7 = 3 days back.
    return date.addDays(-((date.dayOfWeek() - weekStart + 7) % 7));
}

// The first day of week 1 of a year: the first week with at least four of
// its days in the year.
QDate firstWeekOf(int year, int weekStart)
{
    const QDate january1(year, 1, 1);
    const QDate start = weekStartOf(january1, weekStart);
    // If 4 or more days of January 1st's week lie in the old year, at most 3 lie in the new one,
    // so week 1 is the next week. 2021-01-01 is a Friday: its Monday is 4 days earlier, so week 1
    // starts on 2021-01-04.
    return start.daysTo(january1) >= 4 ? start.addDays(7) : start;
}

// One walk: the rule with its defaults filled in from the start.
class Walk
{
public:
    Walk(const RecurrenceRule &rule, Wall start, bool dateOnly)
        : r(rule)
        , start(start)
        , startDate(RecurrenceWalker::dateOf(start))
        , startSecond(start - dayWall(startDate))
    {
        months = sortedUnique(r.byMonth);
        monthDays = r.byMonthDay;
        // BYMONTH is left out because it names no day: a yearly rule from 15 January with
        // BYMONTH=3 still takes its day from the start and gives 15 March.
        const bool daysGiven = !r.byWeekNo.isEmpty() || !r.byYearDay.isEmpty() || !r.byMonthDay.isEmpty()
            || !r.byDay.isEmpty();
        // With no day list, the start supplies the day. A start on the 31st makes months without a
        // 31st hold no instance; the day is not moved. Daily and shorter rules need no default,
        // since there each day may pass.
        if (!daysGiven) {
            if (r.frequency == Frequency::Yearly) {
                if (months.isEmpty())
                    months = {startDate.month()};
                monthDays = {startDate.day()};
            } else if (r.frequency == Frequency::Monthly) {
                monthDays = {startDate.day()};
            } else if (r.frequency == Frequency::Weekly) {
                plainWeekdays = {startDate.dayOfWeek()};
            }
        }
        const bool ordinalsCount = r.frequency == Frequency::Monthly || r.frequency == Frequency::Yearly;
        for (const RecurrenceRule::WeekdayNumber &day : r.byDay) {
            // An ordinal has a meaning only within a month or a year. For other frequencies it is
            // dropped and the weekday alone counts.
            if (day.ordinal == 0 || !ordinalsCount)
                plainWeekdays.append(day.weekday);
            else
                ordinalWeekdays.append(day);
        }
        // Decides whether an ordinal such as 2 or -1 is counted within the month or the year. A
        // yearly rule counts within the month once it names months; the default month above does
        // not interfere, as it is set only when there is no BYDAY.
        ordinalsInMonth = r.frequency == Frequency::Monthly || !months.isEmpty();

        // The times of day of a day-or-longer period.
        const int h = int(startSecond / 3600);
        const int m = int(startSecond / 60 % 60);
        const int s = int(startSecond % 60);
        // A date-only event sits at midnight whatever the BYHOUR, BYMINUTE and BYSECOND lists say.
        hours = dateOnly ? QList<int>{0} : (r.byHour.isEmpty() ? QList<int>{h} : sortedUnique(r.byHour));
        minutes = dateOnly ? QList<int>{0} : (r.byMinute.isEmpty() ? QList<int>{m} : sortedUnique(r.byMinute));
        seconds = dateOnly ? QList<int>{0} : (r.bySecond.isEmpty() ? QList<int>{s} : sortedUnique(r.bySecond));
        if (r.frequency >= Frequency::Daily) {
            // Nesting sorted lists from hour down to second leaves the offsets in ascending order.
            // BYSETPOS indexes and the first and last time of a day rely on that order, and each
            // list holds at least one value, so times is not empty.
            for (int hour : hours)
                for (int minute : minutes)
                    for (int second : seconds)
                        times.append(hour * 3600 + minute * 60 + second);
        } else if (r.frequency == Frequency::Hourly) {
            // BYMINUTE and BYSECOND multiply the instances of an hour, while BYHOUR can only
            // exclude whole hours. That exclusion is made in walkShortPeriod.
            for (int minute : minutes)
                for (int second : seconds)
                    times.append(minute * 60 + second);
            unit = 3600;
        } else if (r.frequency == Frequency::Minutely) {
            for (int second : seconds)
                times.append(second);
            unit = 60;
        } else {
            times = {0};
            unit = 1;
        }
        // A nonzero unit marks a period shorter than a day, and the rest of the code branches on
        // it.
        if (unit) {
            period = unit * r.interval;
            // Rounds the start down to its whole unit: an hourly rule from 09:17:30 gets a base of
            // 09:00:00. Period 0 can therefore hold times before the start, which take() drops.
            base = start - (start - floorDiv(start, unit) * unit);
        }
    }

    // The lists narrow each other: a day must pass every list that is given, and an empty list
    // lets it through.
    bool dayPasses(const QDate &date) const
    {
        if (!months.isEmpty() && !months.contains(date.month()))
            return false;
        if (!r.byYearDay.isEmpty()) {
            const int day = date.dayOfYear();
            // The second test numbers days from the year's end, so 31 December is 365 - 365 - 1 =
            // -1. Month days below work alike: 30 April is 30 - 30 - 1 = -1.
            if (!r.byYearDay.contains(day) && !r.byYearDay.contains(day - date.daysInYear() - 1))
                return false;
        }
        if (!monthDays.isEmpty() && !monthDays.contains(date.day())
            && !monthDays.contains(date.day() - date.daysInMonth() - 1))
            return false;
        if (!r.byWeekNo.isEmpty() && !weekNumberPasses(date))
            return false;
        // Plain and ordinal weekdays come from one BYDAY list, so matching either is enough.
        if (!plainWeekdays.isEmpty() || !ordinalWeekdays.isEmpty()) {
            if (!plainWeekdays.contains(date.dayOfWeek()) && !ordinalPasses(date))
                return false;
        }
        return true;
    }

    // Days around New Year may belong to a week of the neighbouring year, so the week's own year
    // is settled first. 2021-01-01 lies before that year's week 1 (4 January) and is counted from
    // 2019-12-30, the start of 2020's week 1: 368 / 7 + 1 = week 53. As 2020 has 53 such weeks,
    // the day also matches 53 - 53 - 1 = -1.
    bool weekNumberPasses(const QDate &date) const
    {
        int year = date.year();
        QDate first = firstWeekOf(year, r.weekStart);
        if (date < first)
            first = firstWeekOf(--year, r.weekStart);
        else if (const QDate next = firstWeekOf(year + 1, r.weekStart); date >= next)
            first = firstWeekOf(++year, r.weekStart);
        const int week = int(first.daysTo(date) / 7) + 1;
        const int weeks = int(first.daysTo(firstWeekOf(year + 1, r.weekStart)) / 7);
        return r.byWeekNo.contains(week) || r.byWeekNo.contains(week - weeks - 1);
    }

    // Works out which occurrence of its weekday the date is, from the front and from the back,
    // without looking at other days. The 15th of a 31-day month gives 14 / 7 + 1 = 3 and -(16 / 7
    // + 1) = -3, so it matches both 3 and -3.
    bool ordinalPasses(const QDate &date) const
    {
        int forward = 0;
        int backward = 0;
        if (ordinalsInMonth) {
            forward = (date.day() - 1) / 7 + 1;
            backward = -((date.daysInMonth() - date.day()) / 7 + 1);
        } else {
            forward = (date.dayOfYear() - 1) / 7 + 1;
            backward = -((date.daysInYear() - date.dayOfYear()) / 7 + 1);
        }
        for (const RecurrenceRule::WeekdayNumber &day : ordinalWeekdays)
            if (day.weekday == date.dayOfWeek() && (day.ordinal == forward || day.ordinal == backward))
                return true;
        return false;
    }

    // Day-or-longer periods: the first day of period k and its days.
    QDate periodFirstDay(qint64 k) const
    {
        switch (r.frequency) {
        case Frequency::Yearly:
            return QDate(int(startDate.year() + k * r.interval), 1, 1);
        case Frequency::Monthly: {
            // Counts months from zero across years so that a year's end needs no special case.
            // November 2024 plus 3 months is 2024 * 12 + 10 + 3 = 24301, which divides into 2025
            // and remainder 1, February 2025.
            const qint64 month = qint64(startDate.year()) * 12 + startDate.month() - 1 + k * r.interval;
            return QDate(int(month / 12), int(month % 12) + 1, 1);
        }
        case Frequency::Weekly:
            // Steps from the start of the week, not from the start date, so that an interval above
            // 1 skips whole weeks as WKST divides them.
            return weekStartOf(startDate, r.weekStart).addDays(7 * k * r.interval);
        default:
            return startDate.addDays(k * r.interval);
        }
    }

    QList<QDate> periodDays(const QDate &first) const
    {
        qint64 length = 1;
        if (r.frequency == Frequency::Yearly)
            length = first.daysInYear();
        else if (r.frequency == Frequency::Monthly)
            length = first.daysInMonth();
        else if (r.frequency == Frequency::Weekly)
            length = 7;
        QList<QDate> days;
        for (qint64 i = 0; i < length; ++i) {
            const QDate date = first.addDays(i);
            if (dayPasses(date))
                days.append(date);
        }
        return days;
    }

    // The period holding (or last starting before) `wall`.
    qint64 periodAt(Wall wall) const
    {
        if (unit)
            return std::max<qint64>(0, floorDiv(wall - base, period));
        const QDate date = RecurrenceWalker::dateOf(wall);
        switch (r.frequency) {
        case Frequency::Yearly:
            return std::max<qint64>(0, floorDiv(date.year() - startDate.year(), r.interval));
        case Frequency::Monthly:
            return std::max<qint64>(0, floorDiv((qint64(date.year()) * 12 + date.month())
                                                    - (qint64(startDate.year()) * 12 + startDate.month()),
                                                r.interval));
        case Frequency::Weekly:
            return std::max<qint64>(0, floorDiv(weekStartOf(startDate, r.weekStart).daysTo(date), 7 * r.interval));
        default:
            return std::max<qint64>(0, floorDiv(startDate.daysTo(date), r.interval));
        }
    }

    // Every period holds as many instances as the next (nothing filters
    // days or the period's own unit), so earlier instances can be counted.
    bool uniform() const
    {
        // Tests the rule's own lists, not the filled-in ones: a weekday taken from the start still
        // gives one day in each week.
        if (!r.byMonth.isEmpty() || !r.byWeekNo.isEmpty() || !r.byYearDay.isEmpty() || !r.byMonthDay.isEmpty()
            || !r.byDay.isEmpty())
            return false;
        switch (r.frequency) {
        case Frequency::Secondly:
            return r.bySecond.isEmpty() && r.byMinute.isEmpty() && r.byHour.isEmpty();
        case Frequency::Minutely:
            return r.byMinute.isEmpty() && r.byHour.isEmpty();
        case Frequency::Hourly:
            return r.byHour.isEmpty();
        case Frequency::Daily:
        case Frequency::Weekly:
            return true;
        // Monthly and yearly periods can come up empty, as with the 31st or 29 February, so
        // multiplying would count too many.
        default:
            return false;
        }
    }

    // Held by reference, so the rule must outlive the walk.
    const RecurrenceRule &r;
    Wall start;
    // Must stay declared before startSecond, whose initializer reads it; members are initialized
    // in the order of declaration.
    QDate startDate;
    qint64 startSecond;
    QList<int> months;
    QList<int> monthDays;
    QList<int> plainWeekdays;
    QList<RecurrenceRule::WeekdayNumber> ordinalWeekdays;
    bool ordinalsInMonth = false;
    QList<int> hours;
    QList<int> minutes;
    QList<int> seconds;
    QList<int> times; // seconds from the period's (day's, hour's, minute's) start
    qint64 unit = 0;   // for periods shorter than a day
    qint64 period = 0;
    Wall base = 0;
};

// The positions BYSETPOS keeps of a period's `total` instances, sorted.
QList<qint64> setPositions(const QList<int> &bySetPos, qint64 total)
{
    QList<qint64> kept;
    for (int position : bySetPos) {
        // Positive positions count from 1 and negative ones from the end: of 5 instances, 1 gives
        // index 0 and -1 gives index 4. Positions the period does not reach are dropped.
        const qint64 index = position > 0 ? position - 1 : total + position;
        if (index >= 0 && index < total)
            kept.append(index);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}
}

RecurrenceWalker::Wall RecurrenceWalker::wallOf(const QDate &date, const QTime &time)
{
    // An invalid time, as for a date without one, counts as midnight. Fractions of a second are
    // cut off.
    return dayWall(date) + (time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0);
}

QDate RecurrenceWalker::dateOf(Wall wall)
{
    return QDate::fromJulianDay(floorDiv(wall, kDay) + kEpochJulianDay);
}

QTime RecurrenceWalker::timeOf(Wall wall)
{
    // Flooring keeps the remainder within 0 to 86399 for times before 1970 as well: -1 becomes
    // 23:59:59.
    return QTime(0, 0).addSecs(int(wall - floorDiv(wall, kDay) * kDay));
}

namespace {
// One walk of a rule over a window: the instances counted so far (for
// COUNT), and its steps in order.
class WindowWalk
{
public:
    using End = RecurrenceWalker::End;

    WindowWalk(const RecurrenceRule &rule, Wall start, bool dateOnly, Wall from, Wall to,
               const std::function<bool(Wall)> &afterUntil, const std::function<bool(Wall)> &visit,
               RecurrenceWalker::Budget &budget, const RecurrenceWalker::Clock *clock)
        : rule(rule)
        , w(rule, start, dateOnly)
        , start(start)
        , dateOnly(dateOnly)
        , from(std::max(from, start))
        , to(to)
        , afterUntil(afterUntil)
        , visit(visit)
        , budget(budget)
        , clock(clock)
    {
    }

    End run()
    {
        qint64 k = 0;
        if (const std::optional<End> end = skipToWindow(&k))
            return *end;
        for (;; ++k) {
            // Each period costs a step even when it yields nothing, so a rule that matches nothing
            // still ends.
            if (!budget.take())
                return End::OverBudget;
            // Short periods get a pointer to k because they can move it forward over excluded
            // stretches; the loop's own increment then completes the move.
            const std::optional<End> end = w.unit ? walkShortPeriod(&k) : walkDayPeriod(k);
            if (end)
                return *end;
        }
    }

private:
    enum class Step { Next, Finished, Stopped };

    static std::optional<End> endOf(Step step)
    {
        if (step == Step::Finished)
            return End::Finished;
        if (step == Step::Stopped)
            return End::Stopped;
        return std::nullopt;
    }

    // One instance in order: counted, then visited when inside the window.
    Step take(Wall wall)
    {
        // Period 0 may begin before the start. Such instances must not use up COUNT.
        if (wall < start)
            return Step::Next;
        if (afterUntil(wall))
            return Step::Finished;
        // Counting comes before the window test so that earlier instances use up COUNT too. With
        // COUNT=3 the third instance passes and the fourth ends the walk. A merged instance is not
        // counted but is still visited.
        if (rule.count && !mergedWithCounted(wall) && ++counted > rule.count)
            return Step::Finished;
        if (wall < from)
            return Step::Next;
        if (wall > to)
            return Step::Finished;
        return visit(wall) ? Step::Next : Step::Stopped;
    }

    // Whether an instance lands where the clock moved an earlier counted
    // one (that one lay in a skipped hour), so that both are one.
    bool mergedWithCounted(Wall wall)
    {
        if (!clock)
            return false;
        // Instances arrive in ascending order, so targets at or before this time can no longer be
        // met and are dropped.
        if (!movedOnto.isEmpty()) {
            const bool merged = movedOnto.contains(wall);
            movedOnto.removeIf([wall](Wall onto) { return onto <= wall; });
            if (merged)
                return true;
        }
        // Remembers where this instance lands. If 02:30 is skipped and moved by an hour, a later
        // instance at 03:30 is the same one and is not counted again.
        if (const qint64 moved = clock->movedBy(wall); moved > 0)
            movedOnto.append(wall + moved);
        return false;
    }

    // The instances of [first, last) that the clock merges: in each skip,
    // those moved onto another instance. False when out of steps.
    bool mergedBetween(Wall first, Wall last, qint64 *merged)
    {
        *merged = 0;
        if (!clock)
            return true;
        // The skips before the window, asked for once.
        if (!skipsBeforeWindow)
            skipsBeforeWindow = clock->skipsBetween(start, from + kDay);
        // The nested walk needs the raw instances, so COUNT is cleared and no clock is passed.
        // This also keeps it from counting ahead and recursing.
        RecurrenceRule open = rule;
        open.count = 0;
        for (const auto &[skipStart, length] : *skipsBeforeWindow) {
            if (skipStart + length <= first || skipStart >= last)
                continue;
            QList<Wall> walls;
            // The window spans the skip and an equally long stretch after it, where the moved
            // instances land: for an hour skipped at 02:00, 02:00:00 to 03:59:59.
            const End end = RecurrenceWalker::walk(open, start, dateOnly, skipStart, skipStart + 2 * length - 1,
                                                   afterUntil, [&walls](Wall wall) { walls.append(wall); return true; },
                                                   budget);
            if (end == End::OverBudget)
                return false;
            // Counts a pair only if both halves lie in [first, last), since only then were both
            // included in the number being corrected.
            for (Wall wall : walls)
                *merged += wall < skipStart + length && wall >= first && wall + length < last
                    && walls.contains(wall + length);
        }
        return true;
    }

    // Instances wholly before the window, counted without being visited.
    bool takeBefore(Wall first, Wall last, qint64 n)
    {
        // A day that straddles the start, the window or UNTIL has to go through take() one
        // instance at a time, so the shortcut is refused.
        if (first < start || last >= from || afterUntil(last))
            return false;
        qint64 merged = 0;
        // A spent budget also gives false. The caller then falls back to single steps, and its
        // next budget.take() reports OverBudget.
        if (!mergedBetween(first, last + 1, &merged))
            return false;
        counted += n - merged;
        return true;
    }

    // The period to begin with, and the instances before it counted: the
    // window's own period when COUNT does not matter or the earlier
    // instances can be counted without walking them, else the first.
    std::optional<End> skipToWindow(qint64 *k)
    {
        const qint64 jumpTo = w.periodAt(from);
        if (!rule.count) {
            *k = jumpTo;
            return std::nullopt;
        }
        // Below period 2 there is nothing to gain, as periods 0 and 1 are the two that get counted
        // one by one.
        if (w.uniform() && jumpTo > 1)
            return countUniformPeriods(jumpTo, k);
        // Needs a period that fits a day a whole number of times: 2 hours does (86400 / 7200 =
        // 12), 5 hours does not, and its times would shift from day to day.
        if (w.unit && kDay % w.period == 0 && w.startDate.daysTo(RecurrenceWalker::dateOf(from)) > 2)
            return countPassingDays(k);
        return std::nullopt;
    }

    // Period 0 may start before DTSTART; every later one holds the same number.
    std::optional<End> countUniformPeriods(qint64 jumpTo, qint64 *k)
    {
        auto countPeriod = [&](qint64 period) {
            const Wall periodStart = w.unit ? w.base + period * w.period
                                            : dayWall(w.periodDays(w.periodFirstDay(period)).value(0));
            qint64 n = 0;
            if (rule.bySetPos.isEmpty()) {
                for (int offset : w.times)
                    n += periodStart + offset >= start;
            } else {
                for (qint64 index : setPositions(rule.bySetPos, w.times.size()))
                    n += periodStart + w.times.at(index) >= start;
            }
            return n;
        };
        const Wall jumpStart = w.unit ? w.base + jumpTo * w.period : dayWall(w.periodFirstDay(jumpTo));
        qint64 merged = 0;
        if (!mergedBetween(start, jumpStart, &merged))
            return End::OverBudget;
        // Period 1 stands for all the later ones. Daily at 9 and 17 from a start at 12:00, with
        // jumpTo 10, gives 1 + 9 * 2 = 19 earlier instances.
        const qint64 before = countPeriod(0) + (jumpTo - 1) * countPeriod(1) - merged;
        // COUNT is used up before the window, so nothing is left to visit.
        if (before >= rule.count)
            return End::Finished;
        // UNTIL is not checked for the skipped instances: the walk stops at it
        // anyway when it lies before the window.
        counted = before;
        *k = jumpTo;
        return std::nullopt;
    }

    // Periods that divide a day fall at the same times every day, so every
    // day that passes the day lists holds as many instances: count the
    // first day and one such day, then the days in between.
    std::optional<End> countPassingDays(qint64 *k)
    {
        RecurrenceRule open = rule;
        open.count = 0;
        auto countDay = [&](const QDate &day, qint64 *n) {
            *n = 0;
            return RecurrenceWalker::walk(open, start, dateOnly, dayWall(day), dayWall(day.addDays(1)) - 1,
                                          afterUntil, [n](Wall) { ++*n; return true; }, budget)
                != End::OverBudget;
        };
        const QDate fromDay = RecurrenceWalker::dateOf(from);
        qint64 first = 0;
        if (!countDay(w.startDate, &first))
            return End::OverBudget;
        // Stays -1 until the first passing day has been counted, so the nested walk for a sample
        // day runs once. Every further day costs one step.
        qint64 each = -1;
        qint64 passing = 0;
        for (QDate day = w.startDate.addDays(1); day < fromDay; day = day.addDays(1)) {
            if (!budget.take())
                return End::OverBudget;
            if (!w.dayPasses(day))
                continue;
            ++passing;
            if (each < 0 && !countDay(day, &each))
                return End::OverBudget;
        }
        qint64 merged = 0;
        if (!mergedBetween(start, dayWall(fromDay), &merged))
            return End::OverBudget;
        // The days before fromDay are now accounted for, so k must be the first period at or after
        // its midnight. With a base of 01:00, a 2-hour period and fromDay 3 days on, 71 h / 2 h
        // rounds up to 36, which is 01:00 on fromDay.
        counted = first + passing * std::max<qint64>(each, 0) - merged;
        if (counted >= rule.count)
            return End::Finished;
        *k = std::max<qint64>(0, ceilDiv(dayWall(fromDay) - w.base, w.period));
        return std::nullopt;
    }

    // A period shorter than a day (an hour, a minute, a second, times the
    // interval): skipped whole to the next day, hour or minute the lists
    // allow, else its instances taken.
    std::optional<End> walkShortPeriod(qint64 *k)
    {
        const Wall periodStart = w.base + *k * w.period;
        if (periodStart > to)
            return End::Finished;
        const QDate day = RecurrenceWalker::dateOf(periodStart);
        const QTime time = RecurrenceWalker::timeOf(periodStart);
        Wall skipTo = 0;
        // Tests run from the coarsest list to the finest so that the longest possible stretch is
        // skipped. Minutes are tested only for units up to a minute and seconds only for single
        // seconds, because larger units already carry those lists in their times.
        if (!w.dayPasses(day))
            skipTo = dayWall(day.addDays(1));
        else if (!rule.byHour.isEmpty() && !rule.byHour.contains(time.hour()))
            skipTo = dayWall(day) + (time.hour() + 1) * 3600;
        else if (w.unit <= 60 && !rule.byMinute.isEmpty() && !rule.byMinute.contains(time.minute()))
            skipTo = dayWall(day) + time.hour() * 3600 + (time.minute() + 1) * 60;
        else if (w.unit == 1 && !rule.bySecond.isEmpty() && !rule.bySecond.contains(time.second()))
            return std::nullopt;
        // Stops one short because run() increments k afterwards. Every 5 hours from midnight,
        // skipping to the next midnight gives ceil(24 / 5) = 5, so k becomes 4 and the walk goes
        // on at period 5, 01:00 the next day.
        if (skipTo) {
            *k = std::max(*k, ceilDiv(skipTo - w.base, w.period)) - 1;
            return std::nullopt;
        }
        const QList<qint64> positions = rule.bySetPos.isEmpty() ? QList<qint64>()
                                                                 : setPositions(rule.bySetPos, w.times.size());
        const qint64 n = rule.bySetPos.isEmpty() ? w.times.size() : positions.size();
        for (qint64 i = 0; i < n; ++i) {
            const Step step = take(periodStart + w.times.at(rule.bySetPos.isEmpty() ? i : positions.at(i)));
            if (const std::optional<End> end = endOf(step))
                return end;
        }
        return std::nullopt;
    }

    // A period of a day or longer: the instances of its days that pass the
    // lists, all of them or those BYSETPOS keeps.
    std::optional<End> walkDayPeriod(qint64 k)
    {
        const QDate first = w.periodFirstDay(k);
        if (!first.isValid() || first.year() > kLastYear || dayWall(first) > to)
            return End::Finished;
        const QList<QDate> days = w.periodDays(first);
        const qint64 perDay = w.times.size();
        if (!rule.bySetPos.isEmpty()) {
            // Positions number the period's instances day by day, including those before the
            // start, which take() drops later. With 3 days of 2 times each, -1 is index 5: day 5 /
            // 2 = 2, time 5 % 2 = 1.
            for (qint64 index : setPositions(rule.bySetPos, days.size() * perDay)) {
                if (!budget.take())
                    return End::OverBudget;
                const Step step = take(dayWall(days.at(index / perDay)) + w.times.at(index % perDay));
                if (const std::optional<End> end = endOf(step))
                    return end;
            }
            return std::nullopt;
        }
        for (const QDate &day : days) {
            const Wall midnight = dayWall(day);
            // A day wholly before the window is added to the count in one go, without a step for
            // each instance.
            if (takeBefore(midnight + w.times.first(), midnight + w.times.last(), perDay)) {
                if (rule.count && counted >= rule.count)
                    return End::Finished;
                continue;
            }
            for (int offset : w.times) {
                if (!budget.take())
                    return End::OverBudget;
                if (const std::optional<End> end = endOf(take(midnight + offset)))
                    return end;
            }
        }
        return std::nullopt;
    }

    const RecurrenceRule &rule;
    const Walk w;
    const Wall start;
    const bool dateOnly;
    const Wall from;
    const Wall to;
    // The callbacks are references as well, so the object must not outlive the call to walk() that
    // made it.
    const std::function<bool(Wall)> &afterUntil;
    const std::function<bool(Wall)> &visit;
    RecurrenceWalker::Budget &budget;
    const RecurrenceWalker::Clock *clock;
    QList<Wall> movedOnto; // where counted instances were moved by a skip
    std::optional<QList<std::pair<Wall, qint64>>> skipsBeforeWindow;
    qint64 counted = 0;
};
}

RecurrenceWalker::End RecurrenceWalker::walk(const RecurrenceRule &rule, Wall start, bool dateOnly, Wall from,
                                             Wall to, const std::function<bool(Wall)> &afterUntil,
                                             const std::function<bool(Wall)> &visit, Budget &budget,
                                             const Clock *clock)
{
    // Rules that can match no date end here without spending a step.
    if (!rule.canMatch())
        return End::Finished;
    // The clock matters only for what COUNT counts, so rules without COUNT go without it and are
    // spared the skip lookups.
    return WindowWalk(rule, start, dateOnly, from, to, afterUntil, visit, budget, rule.count ? clock : nullptr).run();
}

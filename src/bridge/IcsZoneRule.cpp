#include "bridge/IcsZoneRule.h"

#include <limits>

namespace {
using Wall = RecurrenceWalker::Wall;
constexpr qint64 kOneDay = 86400;
}

IcsZoneRule::IcsZoneRule(const RecurrenceRule &rule, Wall start, int offsetFrom, int offsetTo,
                         std::optional<Wall> lastOnset)
    : m_rule(rule)
    , m_start(start)
    , m_offsetFrom(offsetFrom)
    , m_offsetTo(offsetTo)
    , m_last(lastOnset.value_or(RecurrenceWalker::wallOf(QDate(9999, 12, 31), QTime(0, 0))))
{
    m_rule.count = 0;
    m_afterUntil = afterUntil(m_rule, offsetFrom);
    if (m_rule.hasUntil) {
        // No onset lies past the end of UNTIL's day (a day later for one in UTC).
        const Wall untilDay = RecurrenceWalker::wallOf(m_rule.untilDate, QTime(0, 0)) + 2 * kOneDay;
        m_last = std::min(m_last, untilDay);
    }
}

std::function<bool(Wall)> IcsZoneRule::afterUntil(const RecurrenceRule &rule, int offsetFrom)
{
    if (rule.hasUntil && rule.untilIsDate) {
        const QDate last = rule.untilDate;
        return [last](Wall wall) { return RecurrenceWalker::dateOf(wall) > last; };
    }
    if (rule.hasUntil) {
        const Wall until = RecurrenceWalker::wallOf(rule.untilDate, rule.untilTime);
        const int shift = rule.untilIsUtc ? offsetFrom : 0;
        return [until, shift](Wall wall) { return wall - shift > until; };
    }
    return [](Wall) { return false; };
}

std::optional<Wall> IcsZoneRule::knownOnset(Wall target) const
{
    std::lock_guard lock(m_mutex);
    auto span = m_spans.upperBound(target);
    if (span == m_spans.constBegin())
        return std::nullopt;
    --span;
    if (target < span.value())
        return span.key();
    return std::nullopt;
}

IcsZoneRule::Found IcsZoneRule::latestOnset(qint64 utcSeconds, qint64 *onsetUtc) const
{
    // An onset is a wall-clock time in the offset before it.
    const Wall target = std::min(utcSeconds + m_offsetFrom, m_last);
    if (target < m_start)
        return Found::None;
    if (const std::optional<Wall> known = knownOnset(target)) {
        *onsetUtc = *known - m_offsetFrom;
        return Found::Onset;
    }
    // Windows that end at the instant asked, each wider than the last: a
    // rule of seconds finds its onset in the first, a yearly one in the
    // fifth, and a rule without COUNT is walked from the window's start.
    RecurrenceWalker::Budget budget;
    budget.stepsLeft = maxStepsPerLookup;
    const qint64 widths[] = {60, 3600, 2 * kOneDay, 64 * kOneDay, 1500 * kOneDay, std::numeric_limits<qint64>::max() / 4};
    for (const qint64 width : widths) {
        const Wall from = target - m_start > width ? target - width : m_start;
        const Wall to = target < m_last - 400 * kOneDay ? target + std::min<qint64>(width, 400 * kOneDay) : m_last;
        std::optional<Wall> last;
        std::optional<Wall> next;
        const RecurrenceWalker::End end = RecurrenceWalker::walk(m_rule, m_start, false, from, to, m_afterUntil,
                                                                 [&](Wall wall) {
            if (wall <= target) {
                last = wall;
                return true;
            }
            next = wall;
            return false;
        }, budget);
        if (end == RecurrenceWalker::End::OverBudget)
            return Found::OverBudget;
        if (last) {
            // Nothing between the onset found and the next one (or the end
            // of the window walked).
            std::lock_guard lock(m_mutex);
            if (m_spans.size() >= maxKnownSpans)
                m_spans.clear();
            m_spans.insert(*last, next ? *next : to + 1);
            *onsetUtc = *last - m_offsetFrom;
            return Found::Onset;
        }
        if (from == m_start)
            return Found::None;
    }
    return Found::None;
}

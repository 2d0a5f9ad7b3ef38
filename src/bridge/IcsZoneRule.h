#pragma once

#include "bridge/RecurrenceRule.h"
#include "bridge/RecurrenceWalker.h"

#include <QMap>
#include <functional>
#include <mutex>
#include <optional>

// One rule of a file's own VTIMEZONE with too many onsets to list (a
// monthly, weekly or daily STANDARD from 1601, as Outlook writes them). Its
// onsets are found near each instant asked: the rule is walked over growing
// windows that end there, within a bound of steps for each instant, and the
// span between two onsets found is kept for the next instants asked.
class IcsZoneRule
{
public:
    // `lastOnset` is the wall-clock time of the last onset of a rule with
    // COUNT (which `rule` no longer holds).
    IcsZoneRule(const RecurrenceRule &rule, RecurrenceWalker::Wall start, int offsetFrom, int offsetTo,
                std::optional<RecurrenceWalker::Wall> lastOnset);

    enum class Found { Onset, None, OverBudget };
    // The latest onset at or before an instant (in UTC seconds), and the
    // offset from then on.
    Found latestOnset(qint64 utcSeconds, qint64 *onsetUtc) const;
    int offset() const { return m_offsetTo; }

    // Whether an onset (a wall-clock time in the offset before it) lies past
    // the rule's UNTIL: UNTIL in UTC is an instant, compared with the
    // onset's instant; a local or date UNTIL is compared as written.
    static std::function<bool(RecurrenceWalker::Wall)> afterUntil(const RecurrenceRule &rule, int offsetFrom);

    static constexpr qint64 maxStepsPerLookup = 200000;

private:
    static constexpr int maxKnownSpans = 4096;
    std::optional<RecurrenceWalker::Wall> knownOnset(RecurrenceWalker::Wall target) const;

    RecurrenceRule m_rule;
    RecurrenceWalker::Wall m_start;
    int m_offsetFrom;
    int m_offsetTo;
    RecurrenceWalker::Wall m_last; // no onset after this wall-clock time
    std::function<bool(RecurrenceWalker::Wall)> m_afterUntil;
    mutable std::mutex m_mutex;
    // Spans [onset, next onset) found so far, by their onset.
    mutable QMap<RecurrenceWalker::Wall, RecurrenceWalker::Wall> m_spans;
};

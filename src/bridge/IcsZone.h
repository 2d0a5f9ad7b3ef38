#pragma once

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <utility>

class IcsZoneRule;

// The zone of an iCalendar DATE-TIME: UTC, floating (the user's local time),
// a zone of the system's tz database, or the offsets a file's own VTIMEZONE
// defines (for a TZID the system does not know).
class IcsZone
{
public:
    // A change of offset: from `utcSeconds` on, local time is UTC + `offset`.
    struct Transition
    {
        qint64 utcSeconds = 0;
        int offsetBefore = 0;
        int offset = 0;
    };

    static std::shared_ptr<const IcsZone> utc();
    static std::shared_ptr<const IcsZone> floating();
    static std::shared_ptr<const IcsZone> system(const QTimeZone &zone);
    // Transitions need not be sorted; an empty list means UTC + 0. Rules
    // with too many onsets to list add theirs near each instant asked; where
    // that takes too long, times name no instant, for the reason given.
    static std::shared_ptr<const IcsZone> fromTransitions(QList<Transition> transitions,
                                                          QList<std::shared_ptr<const IcsZoneRule>> denseRules = {},
                                                          const QString &whyTooCostly = {});
    // A zone whose definition could not be followed within its bounds: its
    // times name no instant.
    static std::shared_ptr<const IcsZone> unreadable(const QString &why);

    // The instant (in UTC) a wall-clock time in this zone names. A time the
    // clock skips when it moves forward is read with the offset before the
    // change (02:30 in a gap from 02:00 to 03:00 is 03:30 after it); a time
    // the clock shows twice when it moves back is its first occurrence.
    // Invalid where the zone's rules cannot be followed to that time.
    QDateTime toInstant(const QDate &date, const QTime &time) const;
    // The offset from UTC in force at an instant (where the zone's rules
    // cannot be followed to it, the offset of the onsets listed).
    int offsetAt(qint64 utcSeconds) const;
    // The times the clock skips when it moves forward whose start (a
    // wall-clock time) lies in [wallFrom - 1 day, wallTo): where each
    // starts, and how long it is. Those of rules too dense to list are not
    // known.
    QList<std::pair<qint64, qint64>> skipsBetween(qint64 wallFrom, qint64 wallTo) const;
    bool isUtc() const { return m_kind == Kind::Utc; }
    bool isFloating() const { return m_kind == Kind::Floating; }
    bool isUnreadable() const { return m_kind == Kind::Unreadable; }
    // Why the zone is unreadable, or why some of its times may name no
    // instant; empty otherwise.
    QString problem() const { return m_problem; }

private:
    enum class Kind { Utc, Floating, System, Rules, Unreadable };
    std::optional<int> knownOffsetAt(qint64 utcSeconds) const;
    std::optional<int> ruleOffsetAt(qint64 utcSeconds) const;
    QDateTime denseInstant(qint64 wall) const;

    Kind m_kind = Kind::Utc;
    QTimeZone m_zone;
    QList<Transition> m_transitions;
    QList<std::shared_ptr<const IcsZoneRule>> m_denseRules;
    QString m_problem;
};

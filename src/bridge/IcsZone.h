#pragma once

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <memory>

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
    // Transitions need not be sorted; an empty list means UTC + 0.
    static std::shared_ptr<const IcsZone> fromTransitions(QList<Transition> transitions);

    // The instant a wall-clock time in this zone names.
    QDateTime toInstant(const QDate &date, const QTime &time) const;
    bool isUtc() const { return m_kind == Kind::Utc; }
    bool isFloating() const { return m_kind == Kind::Floating; }

private:
    enum class Kind { Utc, Floating, System, Rules };
    int offsetAt(qint64 utcSeconds) const;

    Kind m_kind = Kind::Utc;
    QTimeZone m_zone;
    QList<Transition> m_transitions;
};

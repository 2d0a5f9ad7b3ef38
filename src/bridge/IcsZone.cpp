#include "bridge/IcsZone.h"

#include <algorithm>

std::shared_ptr<const IcsZone> IcsZone::utc()
{
    static const std::shared_ptr<const IcsZone> zone = [] {
        auto z = std::make_shared<IcsZone>();
        z->m_kind = Kind::Utc;
        return z;
    }();
    return zone;
}

std::shared_ptr<const IcsZone> IcsZone::floating()
{
    static const std::shared_ptr<const IcsZone> zone = [] {
        auto z = std::make_shared<IcsZone>();
        z->m_kind = Kind::Floating;
        return z;
    }();
    return zone;
}

std::shared_ptr<const IcsZone> IcsZone::system(const QTimeZone &tz)
{
    auto z = std::make_shared<IcsZone>();
    z->m_kind = Kind::System;
    z->m_zone = tz;
    return z;
}

std::shared_ptr<const IcsZone> IcsZone::fromTransitions(QList<Transition> transitions)
{
    std::sort(transitions.begin(), transitions.end(),
              [](const Transition &a, const Transition &b) { return a.utcSeconds < b.utcSeconds; });
    auto z = std::make_shared<IcsZone>();
    z->m_kind = Kind::Rules;
    z->m_transitions = std::move(transitions);
    return z;
}

std::shared_ptr<const IcsZone> IcsZone::unreadable(const QString &why)
{
    auto z = std::make_shared<IcsZone>();
    z->m_kind = Kind::Unreadable;
    z->m_problem = why;
    return z;
}

int IcsZone::ruleOffsetAt(qint64 utcSeconds) const
{
    if (m_transitions.isEmpty())
        return 0;
    auto after = std::upper_bound(m_transitions.begin(), m_transitions.end(), utcSeconds,
                                  [](qint64 t, const Transition &tr) { return t < tr.utcSeconds; });
    if (after == m_transitions.begin())
        return m_transitions.first().offsetBefore;
    return (after - 1)->offset;
}

int IcsZone::offsetAt(qint64 utcSeconds) const
{
    switch (m_kind) {
    case Kind::Utc:
    case Kind::Unreadable:
        return 0;
    case Kind::Floating:
        // The C library's local time, which follows TZ as the user set it.
        return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc();
    case Kind::System:
        return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
    case Kind::Rules:
        break;
    }
    return ruleOffsetAt(utcSeconds);
}

QDateTime IcsZone::toInstant(const QDate &date, const QTime &time) const
{
    if (m_kind == Kind::Unreadable || !date.isValid() || !time.isValid())
        return {};
    const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    if (m_kind == Kind::Utc)
        return QDateTime::fromSecsSinceEpoch(wall, Qt::UTC);
    // The offsets in force a day before and a day after the wall time (no
    // zone changes its offset twice within two days). Each names an instant
    // when that instant really has that offset: one of them in ordinary
    // times, both where the clock goes back (the earlier is the first
    // occurrence), neither in the gap where it goes forward (the offset
    // before the gap reads the time).
    const int before = offsetAt(wall - 86400);
    const int after = offsetAt(wall + 86400);
    const qint64 early = wall - before;
    if (before == after || offsetAt(early) == before)
        return QDateTime::fromSecsSinceEpoch(early, Qt::UTC);
    const qint64 late = wall - after;
    if (offsetAt(late) == after)
        return QDateTime::fromSecsSinceEpoch(late, Qt::UTC);
    return QDateTime::fromSecsSinceEpoch(early, Qt::UTC);
}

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

int IcsZone::offsetAt(qint64 utcSeconds) const
{
    if (m_transitions.isEmpty())
        return 0;
    auto after = std::upper_bound(m_transitions.begin(), m_transitions.end(), utcSeconds,
                                  [](qint64 t, const Transition &tr) { return t < tr.utcSeconds; });
    if (after == m_transitions.begin())
        return m_transitions.first().offsetBefore;
    return (after - 1)->offset;
}

QDateTime IcsZone::toInstant(const QDate &date, const QTime &time) const
{
    switch (m_kind) {
    case Kind::Utc: return QDateTime(date, time, Qt::UTC);
    case Kind::Floating: return QDateTime(date, time);
    case Kind::System: return QDateTime(date, time, m_zone).toUTC();
    case Kind::Rules: break;
    }
    const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    // The offset in force at that wall time: guess, then correct once.
    const int first = offsetAt(wall);
    const int second = offsetAt(wall - first);
    return QDateTime::fromSecsSinceEpoch(wall - second, Qt::UTC);
}

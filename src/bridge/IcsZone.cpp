#include "bridge/IcsZone.h"

#include "bridge/IcsZoneRule.h"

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

std::shared_ptr<const IcsZone> IcsZone::fromTransitions(QList<Transition> transitions,
                                                        QList<std::shared_ptr<const IcsZoneRule>> denseRules,
                                                        const QString &whyTooCostly)
{
    std::sort(transitions.begin(), transitions.end(),
              [](const Transition &a, const Transition &b) { return a.utcSeconds < b.utcSeconds; });
    auto z = std::make_shared<IcsZone>();
    z->m_kind = Kind::Rules;
    z->m_transitions = std::move(transitions);
    z->m_denseRules = std::move(denseRules);
    if (!z->m_denseRules.isEmpty())
        z->m_problem = whyTooCostly;
    return z;
}

std::shared_ptr<const IcsZone> IcsZone::unreadable(const QString &why)
{
    auto z = std::make_shared<IcsZone>();
    z->m_kind = Kind::Unreadable;
    z->m_problem = why;
    return z;
}

std::optional<int> IcsZone::ruleOffsetAt(qint64 utcSeconds) const
{
    // The latest onset at or before the instant, of the listed ones and of
    // the rules too dense to list.
    std::optional<qint64> latest;
    int offset = 0;
    auto after = std::upper_bound(m_transitions.begin(), m_transitions.end(), utcSeconds,
                                  [](qint64 t, const Transition &tr) { return t < tr.utcSeconds; });
    if (after != m_transitions.begin()) {
        latest = (after - 1)->utcSeconds;
        offset = (after - 1)->offset;
    }
    for (const std::shared_ptr<const IcsZoneRule> &rule : m_denseRules) {
        qint64 onset = 0;
        switch (rule->latestOnset(utcSeconds, &onset)) {
        case IcsZoneRule::Found::OverBudget:
            return std::nullopt;
        case IcsZoneRule::Found::Onset:
            if (!latest || onset > *latest) {
                latest = onset;
                offset = rule->offset();
            }
            break;
        case IcsZoneRule::Found::None:
            break;
        }
    }
    if (latest)
        return offset;
    // Before every onset: the offset before the first (a rule's onsets all
    // follow its DTSTART, which is listed).
    return m_transitions.isEmpty() ? 0 : m_transitions.first().offsetBefore;
}

std::optional<int> IcsZone::knownOffsetAt(qint64 utcSeconds) const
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

int IcsZone::offsetAt(qint64 utcSeconds) const
{
    if (const std::optional<int> known = knownOffsetAt(utcSeconds))
        return *known;
    auto after = std::upper_bound(m_transitions.begin(), m_transitions.end(), utcSeconds,
                                  [](qint64 t, const Transition &tr) { return t < tr.utcSeconds; });
    return after == m_transitions.begin() ? 0 : (after - 1)->offset;
}

QDateTime IcsZone::toInstant(const QDate &date, const QTime &time) const
{
    if (m_kind == Kind::Unreadable || !date.isValid() || !time.isValid())
        return {};
    const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    if (m_kind == Kind::Utc)
        return QDateTime::fromSecsSinceEpoch(wall, Qt::UTC);
    if (!m_denseRules.isEmpty())
        return denseInstant(wall);
    // The offsets in force a day before and a day after the wall time (no
    // zone changes its offset twice within two days). Each names an instant
    // when that instant really has that offset: one of them in ordinary
    // times, both where the clock goes back (the earlier is the first
    // occurrence), neither in the gap where it goes forward (the offset
    // before the gap reads the time).
    const std::optional<int> before = knownOffsetAt(wall - 86400);
    const std::optional<int> after = knownOffsetAt(wall + 86400);
    if (!before || !after)
        return {};
    const qint64 early = wall - *before;
    const std::optional<int> atEarly = before == after ? before : knownOffsetAt(early);
    if (!atEarly)
        return {};
    if (*atEarly == *before)
        return QDateTime::fromSecsSinceEpoch(early, Qt::UTC);
    const qint64 late = wall - *after;
    const std::optional<int> atLate = knownOffsetAt(late);
    if (!atLate)
        return {};
    return QDateTime::fromSecsSinceEpoch(*atLate == *after ? late : early, Qt::UTC);
}

QDateTime IcsZone::denseInstant(qint64 wall) const
{
    // A rule too dense to list may change the offset more than once in two
    // days, so every offset that may be in force near the wall time is
    // tried: the one before, those of the onsets listed near it, and those
    // of the dense rules. Of those that name an instant with that very
    // offset, the largest gives the first occurrence; where none does (a
    // time the clock skips), the offset before the change reads it.
    const std::optional<int> before = knownOffsetAt(wall - 2 * 86400);
    if (!before)
        return {};
    QList<int> offsets{*before};
    for (const Transition &transition : m_transitions)
        if (std::abs(transition.utcSeconds - wall) <= 2 * 86400)
            offsets.append(transition.offset);
    for (const std::shared_ptr<const IcsZoneRule> &rule : m_denseRules)
        offsets.append(rule->offset());
    std::sort(offsets.begin(), offsets.end(), std::greater<int>());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    for (int offset : offsets) {
        const std::optional<int> actual = knownOffsetAt(wall - offset);
        if (!actual)
            return {};
        if (*actual == offset)
            return QDateTime::fromSecsSinceEpoch(wall - offset, Qt::UTC);
    }
    const std::optional<int> beforeChange = knownOffsetAt(wall - offsets.first());
    if (!beforeChange)
        return {};
    return QDateTime::fromSecsSinceEpoch(wall - *beforeChange, Qt::UTC);
}

QList<std::pair<qint64, qint64>> IcsZone::skipsBetween(qint64 wallFrom, qint64 wallTo) const
{
    QList<std::pair<qint64, qint64>> skips;
    auto keep = [&](qint64 utcSeconds, int before, int after) {
        const qint64 start = utcSeconds + before;
        if (after > before && start >= wallFrom - 86400 && start < wallTo)
            skips.append({start, after - before});
    };
    if (m_kind == Kind::System || m_kind == Kind::Floating) {
        const QTimeZone zone = m_kind == Kind::System ? m_zone : QTimeZone::systemTimeZone();
        const QTimeZone::OffsetDataList changes =
            zone.transitions(QDateTime::fromSecsSinceEpoch(wallFrom - 3 * 86400, Qt::UTC),
                             QDateTime::fromSecsSinceEpoch(wallTo + 86400, Qt::UTC));
        for (const QTimeZone::OffsetData &change : changes) {
            const qint64 at = change.atUtc.toSecsSinceEpoch();
            keep(at, zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at - 1, Qt::UTC)), change.offsetFromUtc);
        }
    } else if (m_kind == Kind::Rules) {
        for (const Transition &transition : m_transitions)
            keep(transition.utcSeconds, transition.offsetBefore, transition.offset);
    }
    return skips;
}

#include "halvornd/store/RecentMoves.h"

#include "halvornd/org/OrgDocument.h"

#include <algorithm>
#include <time.h>

namespace {

QSet<QString> idsIn(const QByteArray &bytes)
{
    const OrgDocument doc(bytes);
    QSet<QString> ids;
    for (int h = 0; h < doc.headingCount(); ++h)
        if (const std::optional<QString> id = doc.propertyValue(h, "ID"))
            ids.insert(id->trimmed());
    return ids;
}

} // namespace

qint64 RecentMoves::nowNs()
{
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void RecentMoves::add(Move move)
{
    {
        std::lock_guard lock(m_mutex);
        m_moves.removeIf([&](const Move &m) { return m.id == move.id; });
        move.serial = ++m_serial;
        m_moves.append(std::move(move));
    }
    if (onAdded)
        onAdded();
}

QList<RecentMoves::Move> RecentMoves::live()
{
    const qint64 now = nowNs();
    std::lock_guard lock(m_mutex);
    m_moves.removeIf([&](const Move &m) {
        if (m.owed)
            return false;
        if (now - m.wroteAtNs > longestWatchMs * 1000000)
            return true;
        const qint64 since = now - std::max(m.wroteAtNs, m.lastChangeAtNs);
        const bool lookedPastRace = m.settledLookAtNs > m.wroteAtNs + raceWindowMs * 1000000;
        return since > watchMs * 1000000 && lookedPastRace;
    });
    return m_moves;
}

bool RecentMoves::overdue(const Move &move) const
{
    return nowNs() - std::max(move.movedAtNs, move.owedTriedAtNs) > owedMs * 1000000;
}

bool RecentMoves::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_moves.isEmpty();
}

void RecentMoves::update(const Move &move)
{
    std::lock_guard lock(m_mutex);
    for (Move &m : m_moves)
        if (m.serial == move.serial)
            m = move;
}

void RecentMoves::finish(quint64 serial)
{
    std::lock_guard lock(m_mutex);
    m_moves.removeIf([&](const Move &m) { return m.serial == serial; });
}

bool RecentMoves::concerns(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    for (const Move &m : m_moves)
        if (m.destPath == path || m.sourcePath == path)
            return true;
    return false;
}

void RecentMoves::wrote(const QString &path, const QByteArray &before, const QByteArray &after,
                        const OrgFileFingerprint &written)
{
    std::lock_guard lock(m_mutex);
    // Unless a look noticed another program's change first, the file as
    // this write left it is what such a change is told by.
    for (Move &m : m_moves) {
        if (m.destPath == path && m.destChangedAtNs == 0)
            m.destWrote = written;
        if (m.sourcePath == path && m.sourceChangedAtNs == 0)
            m.sourceWrote = written;
    }
    if (std::none_of(m_moves.cbegin(), m_moves.cend(), [&](const Move &m) { return m.destPath == path; }))
        return;
    const QSet<QString> was = idsIn(before);
    const QSet<QString> is = idsIn(after);
    m_moves.removeIf([&](const Move &m) { return m.destPath == path && was.contains(m.id) && !is.contains(m.id); });
}

/*
 * Tracks moves of entries between files until each is settled, and mirrors them in a MoveRecord
 * for the next start. A move goes from begin() into m_begun, then either out through abandon() or
 * into m_moves through add() or addUndone(). From there live() hands out copies, update() brings
 * their state back, and finish(), live() itself or wrote() ends them. One mutex guards both lists
 * and the record, and methods named Locked expect it to be held already. Ids tie a begun move to
 * its later steps, serials tell apart successive moves of one entry, and record keys name moves in
 * the file.
 */
#include "halvornd/store/RecentMoves.h"

#include "halvornd/org/OrgDocument.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/store/MovedBytes.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <time.h>

namespace {

// Ids are trimmed, so a look-up in the set needs the bare id.
QSet<QString> idsIn(const QByteArray &bytes)
{
    const OrgDocument doc(bytes);
    QSet<QString> ids;
    for (int h = 0; h < doc.headingCount(); ++h)
        if (const std::optional<QString> id = doc.propertyValue(h, "ID"))
            ids.insert(id->trimmed());
    return ids;
}

// The move as its record keeps it: the entry's bytes once, as they stood in
// the source, and what the destination's copy has of its own (MovedBytes).
MoveRecord::Kept kept(const RecentMoves::Move &m)
{
    // The order of the three byte pieces is part of the file's format: takenUp() picks them by
    // index, 0 for copied, 1 for the middle and 2 for the parent line.
    const MovedBytes::Placed placed = MovedBytes::describe(m.copied, m.placed);
    return {QJsonObject{{QStringLiteral("id"), m.id},
                        {QStringLiteral("title"), m.title},
                        {QStringLiteral("source"), m.sourcePath},
                        {QStringLiteral("destination"), m.destPath},
                        {QStringLiteral("parent_id"), m.parentId},
                        {QStringLiteral("shift"), placed.shift},
                        {QStringLiteral("head"), qint64(placed.head)},
                        {QStringLiteral("tail"), qint64(placed.tail)}},
            {m.copied, placed.middle, m.parentLine}};
}

// A move as a record keeps it; its placed bytes empty when they cannot be
// told.
RecentMoves::Move takenUp(const MoveRecord::Kept &k)
{
    const QJsonObject &o = k.fields;
    RecentMoves::Move m;
    m.id = o.value(QStringLiteral("id")).toString();
    m.title = o.value(QStringLiteral("title")).toString();
    m.sourcePath = o.value(QStringLiteral("source")).toString();
    m.destPath = o.value(QStringLiteral("destination")).toString();
    m.parentId = o.value(QStringLiteral("parent_id")).toString();
    if (k.bytes.size() == 3) {
        m.copied = k.bytes.at(0);
        m.parentLine = k.bytes.at(2);
        // An absent head or tail becomes -1, which MovedBytes::placed() refuses. The placed bytes
        // are then empty and keepIn() passes over the move.
        const MovedBytes::Placed placed{o.value(QStringLiteral("shift")).toInt(), o.value(QStringLiteral("head")).toInteger(-1),
                                        o.value(QStringLiteral("tail")).toInteger(-1), k.bytes.at(1)};
        m.placed = MovedBytes::placed(m.copied, placed).value_or(QByteArray());
        return m;
    }
    // As the previous version kept it: each in base64 inside the line.
    const auto bytes = [&o](const char *key) { return QByteArray::fromBase64(o.value(QLatin1String(key)).toString().toLatin1()); };
    m.placed = bytes("placed");
    m.copied = bytes("copied");
    m.parentLine = bytes("parent_line");
    return m;
}

} // namespace

// Takes up the moves that an earlier run left in the file. The path is set first because read()
// and rewrite() both work on it, and the mutex is held from the reading to the rewriting so that
// no other move is recorded in between.
void RecentMoves::keepIn(const QString &path)
{
    QList<Move> left;
    {
        std::lock_guard lock(m_mutex);
        m_record.setPath(path);
        const qint64 now = nowNs();
        for (const MoveRecord::Kept &k : m_record.read()) {
            Move m = takenUp(k);
            // A move passed over here is also gone from the file once the rewrite below succeeds.
            if (m.id.isEmpty() || m.sourcePath.isEmpty() || m.destPath.isEmpty() || m.placed.isEmpty())
                continue;
            // Where the entry is now is not known: owed to the destination
            // until a look finds it in either file.
            m.owed = true;
            // The real time of the move is not in the record, so overdue() counts from this start.
            m.movedAtNs = m.wroteAtNs = now;
            m.serial = ++m_serial;
            m.recordKey = ++m_recordKeys;
            left << m;
        }
        // What the file kept is written anew, under keys of this run.
        QList<std::pair<quint64, MoveRecord::Kept>> still;
        // Keys are handed out from m_recordKeys, which knows nothing of the file's old numbers.
        // Without the rewrite, a later let-go could name an old record by chance.
        for (const Move &m : std::as_const(left))
            still.append({m.recordKey, kept(m)});
        m_record.rewrite(still);
        m_moves += left;
    }
    for (const Move &m : left)
        DaemonLog::warn(QStringLiteral("store"),
                        QStringLiteral("the move of entry %1 from %2 to %3 was cut short when halvornd last stopped; "
                                       "settling it")
                            .arg(m.id, QFileInfo(m.sourcePath).fileName(), QFileInfo(m.destPath).fileName()));
    // Called after the mutex is released, so that the callback may use methods here that take it.
    if (!left.isEmpty() && onAdded)
        onAdded();
}

// Gives the move a fresh key and writes its record. Without a record file it succeeds and leaves
// the key as it was, and a key of 0 makes letGoLocked() and keptLocked() pass over the move.
bool RecentMoves::keepLocked(Move &move, QString *error)
{
    if (!m_record.isOn())
        return true;
    move.recordKey = ++m_recordKeys;
    return m_record.keep(move.recordKey, kept(move), error);
}

// The moves must be out of m_moves and m_begun before this is called: the record may be written
// anew from keptLocked(), which would put a move still listed there back into the file.
void RecentMoves::letGoLocked(const QList<Move> &moves)
{
    for (const Move &gone : moves)
        if (gone.recordKey != 0)
            m_record.letGo(gone.recordKey, [this] { return keptLocked(); });
}

QList<std::pair<quint64, MoveRecord::Kept>> RecentMoves::keptLocked() const
{
    QList<std::pair<quint64, MoveRecord::Kept>> still;
    // Begun moves count too; a rewrite set off by settling one move would otherwise lose the
    // record of another still under way.
    for (const QList<Move> *list : {&m_moves, &m_begun})
        for (const Move &m : *list)
            if (m.recordKey != 0)
                still.append({m.recordKey, kept(m)});
    return still;
}

void RecentMoves::keepAgain()
{
    std::lock_guard lock(m_mutex);
    if (m_record.isOn())
        m_record.rewrite(keptLocked());
}

// The record is written before the move is listed, so after a false nothing is left to abandon.
bool RecentMoves::begin(const Move &move, QString *error)
{
    std::lock_guard lock(m_mutex);
    Move begun = move;
    if (!keepLocked(begun, error))
        return false;
    m_begun.append(begun);
    return true;
}

// An id that was not begun changes nothing. Moves already in m_moves stay, even with the same id.
void RecentMoves::abandon(const QString &id)
{
    std::lock_guard lock(m_mutex);
    QList<Move> gone;
    m_begun.removeIf([&](const Move &m) {
        if (m.id == id)
            gone << m;
        return m.id == id;
    });
    for (const Move &m : std::as_const(gone))
        DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: let go (it did not move)")
                                                      .arg(m.id, QFileInfo(m.destPath).fileName()));
    letGoLocked(gone);
}

qint64 RecentMoves::nowNs()
{
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // The seconds are widened before the multiplication, which would overflow in 32 bits: 3 s is
    // already 3000000000 ns.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void RecentMoves::add(Move move)
{
    {
        std::lock_guard lock(m_mutex);
        addLocked(std::move(move));
    }
    if (onAdded)
        onAdded();
}

// An undone move is watched only if no move of the same entry is watched yet. Otherwise the
// earlier one stays with its state, and just the begun copy and its record go.
void RecentMoves::addUndone(Move move)
{
    {
        std::lock_guard lock(m_mutex);
        if (std::none_of(m_moves.cbegin(), m_moves.cend(), [&](const Move &m) { return m.id == move.id; })) {
            DaemonLog::debug(QStringLiteral("store"),
                             QStringLiteral("move of entry %1 to %2: undone; its files are looked at as after a move")
                                 .arg(move.id, QFileInfo(move.destPath).fileName()));
            addLocked(std::move(move));
        } else {
            DaemonLog::debug(QStringLiteral("store"),
                             QStringLiteral("move of entry %1 to %2: undone; the look after an earlier move of it goes on")
                                 .arg(move.id, QFileInfo(move.destPath).fileName()));
            QList<Move> gone;
            m_begun.removeIf([&](const Move &m) {
                if (m.id == move.id)
                    gone << m;
                return m.id == move.id;
            });
            letGoLocked(gone);
            // No move was added, so onAdded is not called.
            return;
        }
    }
    if (onAdded)
        onAdded();
}

// Keeps m_moves to one move for each id: a new move of an entry replaces the one watched before.
void RecentMoves::addLocked(Move move)
{
    QList<Move> earlier;
    m_moves.removeIf([&](const Move &m) {
        if (m.id == move.id)
            earlier << m;
        return m.id == move.id;
    });
    for (const Move &m : std::as_const(earlier))
        DaemonLog::debug(QStringLiteral("store"),
                         QStringLiteral("look at the move of entry %1 to %2 ended: the entry was moved again")
                             .arg(m.id, QFileInfo(m.destPath).fileName()));
    // Kept in the file already when it was begun (its bytes are the
    // same); only then is the earlier move of the entry let go.
    move.recordKey = 0;
    for (qsizetype i = 0; i < m_begun.size(); ++i)
        if (m_begun.at(i).id == move.id) {
            // The loop ends right after takeAt(), which shifts the later indexes down.
            move.recordKey = m_begun.takeAt(i).recordKey;
            break;
        }
    // A failed write does not stop the move from being watched. It has its key by then, so the
    // next rewrite from keptLocked() includes it.
    if (move.recordKey == 0)
        keepLocked(move);
    // With a new serial, an update() or finish() from a look that still holds the earlier move
    // finds nothing to change.
    move.serial = ++m_serial;
    m_moves.append(std::move(move));
    // Only with the move among those kept: a let-go that writes the
    // file anew writes it with the moves kept then.
    letGoLocked(earlier);
}

// Ends the watches that have run out, then returns copies of the rest; a caller's changes to them
// count only once passed to update().
QList<RecentMoves::Move> RecentMoves::live()
{
    const qint64 now = nowNs();
    std::lock_guard lock(m_mutex);
    QList<Move> dropped;
    m_moves.removeIf([&](const Move &m) {
        const bool drop = [&] {
            // An owed move is not dropped by time, however old it is.
            if (m.owed)
                return false;
            // The limits are in milliseconds and the clock in nanoseconds, hence the factor. This
            // limit counts from the write alone, so a file that keeps changing cannot prolong the
            // watch for ever.
            if (now - m.wroteAtNs > longestWatchMs * 1000000)
                return true;
            const qint64 since = now - std::max(m.wroteAtNs, m.lastChangeAtNs);
            const bool lookedPastRace = m.settledLookAtNs > m.wroteAtNs + raceWindowMs * 1000000;
            // Quiet files are not enough: a settled look must also have come after the race
            // window. Without one the move stays until the longest watch ends it.
            return since > watchMs * 1000000 && lookedPastRace;
        }();
        if (drop)
            dropped << m;
        return drop;
    });
    for (const Move &m : std::as_const(dropped))
        DaemonLog::debug(QStringLiteral("store"),
                         QStringLiteral("look at the move of entry %1 to %2 ended: its files were quiet for the watch")
                             .arg(m.id, QFileInfo(m.destPath).fileName()));
    letGoLocked(dropped);
    return m_moves;
}

bool RecentMoves::overdue(const Move &move) const
{
    // Counting from the later of the move and the last try spaces out the tries: each one starts
    // the wait again. The owed flag is left to the caller to check.
    return nowNs() - std::max(move.movedAtNs, move.owedTriedAtNs) > owedMs * 1000000;
}

bool RecentMoves::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_moves.isEmpty();
}

// Replaces the whole move with the caller's copy. The file needs no write for this, as a record
// holds neither the times nor the owed flag.
void RecentMoves::update(const Move &move)
{
    std::lock_guard lock(m_mutex);
    for (Move &m : m_moves)
        if (m.serial == move.serial)
            m = move;
}

// Goes by serial rather than id, so a later move of the same entry is left alone.
void RecentMoves::finish(quint64 serial)
{
    std::lock_guard lock(m_mutex);
    QList<Move> done;
    m_moves.removeIf([&](const Move &m) {
        if (m.serial == serial)
            done << m;
        return m.serial == serial;
    });
    letGoLocked(done);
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
        // A change time of 0 means that no foreign change was noticed. Once one was, the older
        // fingerprint has to stay, or this write would hide the change.
        if (m.destPath == path && m.destChangedAtNs == 0)
            m.destWrote = written;
        if (m.sourcePath == path && m.sourceChangedAtNs == 0)
            m.sourceWrote = written;
    }
    // Both texts are parsed below, which is spared when no watched move has this file as its
    // destination.
    if (std::none_of(m_moves.cbegin(), m_moves.cend(), [&](const Move &m) { return m.destPath == path; }))
        return;
    const QSet<QString> was = idsIn(before);
    const QSet<QString> is = idsIn(after);
    QList<Move> done;
    // A move of the same entry into this file under way takes its own copy
    // out again when it fails: the entry is not taken out on purpose, and
    // the earlier move still has to see it settled.
    const auto undoing = [&](const Move &m) {
        return std::any_of(m_begun.cbegin(), m_begun.cend(),
                           [&](const Move &b) { return b.id == m.id && b.destPath == path; });
    };
    m_moves.removeIf([&](const Move &m) {
        // The id must have been there before and be missing after. If it was already absent before
        // this write, something else removed it, and the watch goes on.
        const bool takenOut = m.destPath == path && was.contains(m.id) && !is.contains(m.id) && !undoing(m);
        if (takenOut)
            done << m;
        return takenOut;
    });
    for (const Move &m : std::as_const(done))
        DaemonLog::debug(QStringLiteral("store"),
                         QStringLiteral("look at the move of entry %1 to %2 ended: halvornd itself took the entry out of it")
                             .arg(m.id, QFileInfo(m.destPath).fileName()));
    letGoLocked(done);
}

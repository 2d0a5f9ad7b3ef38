#include "halvornd/store/RecentMoves.h"

#include "halvornd/org/OrgDocument.h"
#include "halvornd/server/DaemonLog.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <sys/stat.h>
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

// What the moves of a minute can hold: a larger file is not ours.
constexpr qint64 maxKeptBytes = qint64(256) << 20;

QJsonObject kept(const RecentMoves::Move &m)
{
    const auto bytes = [](const QByteArray &b) { return QString::fromLatin1(b.toBase64()); };
    return QJsonObject{{QStringLiteral("id"), m.id},
                       {QStringLiteral("title"), m.title},
                       {QStringLiteral("source"), m.sourcePath},
                       {QStringLiteral("destination"), m.destPath},
                       {QStringLiteral("placed"), bytes(m.placed)},
                       {QStringLiteral("copied"), bytes(m.copied)},
                       {QStringLiteral("parent_id"), m.parentId},
                       {QStringLiteral("parent_line"), bytes(m.parentLine)}};
}

RecentMoves::Move takenUp(const QJsonObject &o)
{
    const auto bytes = [&o](const char *key) { return QByteArray::fromBase64(o.value(QLatin1String(key)).toString().toLatin1()); };
    RecentMoves::Move m;
    m.id = o.value(QStringLiteral("id")).toString();
    m.title = o.value(QStringLiteral("title")).toString();
    m.sourcePath = o.value(QStringLiteral("source")).toString();
    m.destPath = o.value(QStringLiteral("destination")).toString();
    m.placed = bytes("placed");
    m.copied = bytes("copied");
    m.parentId = o.value(QStringLiteral("parent_id")).toString();
    m.parentLine = bytes("parent_line");
    return m;
}

} // namespace

void RecentMoves::keepIn(const QString &path)
{
    QList<Move> left;
    QFile file(path);
    // Only a regular file is read (a FIFO put in its place would hold the
    // start for good), and only one of a size moves can have left.
    if (RegularFile::open(file) && file.size() <= maxKeptBytes) {
        const QJsonArray moves = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("moves")).toArray();
        for (const QJsonValue &v : moves) {
            Move m = takenUp(v.toObject());
            if (!m.id.isEmpty() && !m.sourcePath.isEmpty() && !m.destPath.isEmpty() && !m.placed.isEmpty())
                left << m;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_keptIn = path;
        const qint64 now = nowNs();
        for (Move &m : left) {
            // Where the entry is now is not known: owed to the destination
            // until a look finds it in either file.
            m.owed = true;
            m.movedAtNs = m.wroteAtNs = now;
            m.serial = ++m_serial;
            m_moves.removeIf([&](const Move &o) { return o.id == m.id; });
            m_moves.append(m);
        }
    }
    for (const Move &m : left)
        DaemonLog::warn(QStringLiteral("store"),
                        QStringLiteral("the move of entry %1 from %2 to %3 was cut short when halvornd last stopped; "
                                       "settling it")
                            .arg(m.id, QFileInfo(m.sourcePath).fileName(), QFileInfo(m.destPath).fileName()));
    if (!left.isEmpty() && onAdded)
        onAdded();
}

bool RecentMoves::saveLocked(QString *error) const
{
    if (m_keptIn.isEmpty())
        return true;
    QJsonArray moves;
    for (const QList<Move> *list : {&m_moves, &m_begun})
        for (const Move &m : *list)
            moves.append(kept(m));
    // The cache folder may have been removed (a cleaner): made again.
    const QString folder = QFileInfo(m_keptIn).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    QSaveFile file(m_keptIn);
    file.setDirectWriteFallback(false);
    const bool saved = file.open(QIODevice::WriteOnly)
                       && file.write(QJsonDocument(QJsonObject{{QStringLiteral("moves"), moves}}).toJson(QJsonDocument::Compact))
                              >= 0
                       && file.commit();
    if (saved) {
        ::chmod(QFile::encodeName(m_keptIn).constData(), 0600);
        return true;
    }
    const QString why = QStringLiteral("cannot write %1: %2").arg(m_keptIn, file.errorString());
    if (error)
        *error = why;
    DaemonLog::error(QStringLiteral("store"), why);
    return false;
}

bool RecentMoves::begin(const Move &move, QString *error)
{
    std::lock_guard lock(m_mutex);
    if (m_keptIn.isEmpty())
        return true;
    m_begun.removeIf([&](const Move &m) { return m.id == move.id; });
    m_begun.append(move);
    if (saveLocked(error))
        return true;
    m_begun.removeIf([&](const Move &m) { return m.id == move.id; });
    return false;
}

void RecentMoves::abandon(const QString &id)
{
    std::lock_guard lock(m_mutex);
    if (m_begun.removeIf([&](const Move &m) { return m.id == id; }) > 0)
        saveLocked();
}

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
        m_begun.removeIf([&](const Move &m) { return m.id == move.id; });
        move.serial = ++m_serial;
        m_moves.append(std::move(move));
        saveLocked();
    }
    if (onAdded)
        onAdded();
}

QList<RecentMoves::Move> RecentMoves::live()
{
    const qint64 now = nowNs();
    std::lock_guard lock(m_mutex);
    const qsizetype dropped = m_moves.removeIf([&](const Move &m) {
        if (m.owed)
            return false;
        if (now - m.wroteAtNs > longestWatchMs * 1000000)
            return true;
        const qint64 since = now - std::max(m.wroteAtNs, m.lastChangeAtNs);
        const bool lookedPastRace = m.settledLookAtNs > m.wroteAtNs + raceWindowMs * 1000000;
        return since > watchMs * 1000000 && lookedPastRace;
    });
    if (dropped > 0)
        saveLocked();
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
    if (m_moves.removeIf([&](const Move &m) { return m.serial == serial; }) > 0)
        saveLocked();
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
    if (m_moves.removeIf([&](const Move &m) { return m.destPath == path && was.contains(m.id) && !is.contains(m.id); }) > 0)
        saveLocked();
}

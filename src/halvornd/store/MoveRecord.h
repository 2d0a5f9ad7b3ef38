#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The file in halvornd's cache folder where the moves of entries between
// files that still have something to settle are kept, each with the entry's
// bytes (RecentMoves), so that a halvornd killed at any step of a move or of
// the look after it finds them at its next start. One record per change,
// appended: a move kept (a line of JSON naming the sizes of the bytes that
// follow it as they are, then a line feed), or let go (a line). A move let go
// whose bytes are large, or the last one kept, has the file written anew
// with the moves still kept, so that a settled move's bytes do not stay;
// so has the file once let-go lines are most of it. Not synced to the disk:
// what it guards against is the end of the process, whose writes the system
// keeps. Lines of the earlier form (the bytes inside the JSON) are read too.
class MoveRecord
{
public:
    struct Kept
    {
        QJsonObject fields;
        QList<QByteArray> bytes; // kept as they are after the line
    };

    // Keeps the moves in the file at `path` from now on (none: nowhere).
    void setPath(const QString &path);
    bool isOn() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }

    // The moves the file keeps, in the order they were kept, whatever their
    // size (a regular file only; a record cut short by a kill is skipped).
    QList<Kept> read() const;
    // Adds a kept move under `key` (one per move, never 0: two moves of one
    // entry are two moves); false, with `error` set, when the file cannot be
    // written.
    bool keep(quint64 key, const Kept &move, QString *error = nullptr);
    // Adds that the move kept under `key` is let go. `live` (the moves still
    // kept, by key) is asked for when the file is to be written anew.
    void letGo(quint64 key, const std::function<QList<std::pair<quint64, Kept>>()> &live);
    // Writes the file anew with `moves` (by key) only.
    bool rewrite(const QList<std::pair<quint64, Kept>> &moves);

private:
    bool append(const QList<QByteArrayView> &pieces, QString *error);
    bool fail(const QString &why, QString *error) const;

    QString m_path;
    qsizetype m_lines = 0;           // records in the file since it was last written anew
    QHash<quint64, qint64> m_bytes;  // the moves in the file not let go, with the size of their bytes
};

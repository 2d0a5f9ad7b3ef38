#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The file in halvornd's cache folder where the moves of entries between
// files that still have something to settle are kept, each with the entry's
// bytes (RecentMoves), so that a halvornd killed at any step of a move or of
// the look after it finds them at its next start. One line per change,
// appended in one write: a move kept (again), or let go. Once let-go lines
// are most of it, the file is written anew with the moves still kept. Not
// synced to the disk: what it guards against is the end of the process,
// whose writes the system keeps.
class MoveRecord
{
public:
    // Keeps the moves in the file at `path` from now on (none: nowhere).
    void setPath(const QString &path);
    bool isOn() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }

    // The moves the file keeps, in the order they were kept (a regular file
    // only, of a bounded size; a line cut short by a kill is skipped).
    QList<QJsonObject> read() const;
    // Adds a kept move under `key` (one per move, never 0: two moves of one
    // entry are two moves); false, with `error` set, when the file cannot be
    // written.
    bool keep(quint64 key, const QJsonObject &move, QString *error = nullptr);
    // Adds that the move kept under `key` is let go. `live` (the moves still
    // kept, by key) is asked for when the file is to be written anew.
    void letGo(quint64 key, qsizetype stillKept, const std::function<QList<std::pair<quint64, QJsonObject>>()> &live);
    // Writes the file anew with `moves` (by key) only.
    bool rewrite(const QList<std::pair<quint64, QJsonObject>> &moves);

private:
    bool append(const QByteArray &line, QString *error);
    bool fail(const QString &why, QString *error) const;

    QString m_path;
    qsizetype m_lines = 0; // lines in the file since it was last written anew
};

#pragma once

#include "halvornd/org/OrgFileWriter.h"
#include "halvornd/store/MoveRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

// The moves of entries between files made in the last few seconds, kept for
// the look at them after they answered (MoveFollowUp): an editor that read a
// move's destination before the move wrote it can rename its save into place
// after the move's last look, which takes the moved entry out of every file;
// one that read the source so saves it with the entry again. What a move
// wrote is kept here so the entry can be put back byte for byte.
//
// With a file to keep them in (keepIn()), the moves are kept there too, with
// the entry's bytes, from before the destination is written until they are
// let go: a halvornd killed at any step of a move or of the look after it
// finds them at its next start and takes them up as moves still owed (the
// entry is written back into the destination when it is in neither file,
// else the files are looked at as after any move).
class RecentMoves
{
public:
    struct Move
    {
        quint64 serial = 0;
        quint64 recordKey = 0; // its key in the file it is kept in (0: none)
        QString id;         // the :ID: the moved entry carries
        QString title;      // its title, as a notice names it
        QString sourcePath;
        QString destPath;
        QByteArray placed;  // its subtree as written into the destination
        QByteArray copied;  // its subtree as it stood in the source
        QString parentId;   // the :ID: of its parent in the destination, if any
        QByteArray parentLine; // its parent's heading line; empty at the top level
        qint64 movedAtNs = 0;  // when the move wrote the destination (ns since 1970, as file times)
        // When halvornd last wrote either file for this move: the move, or a
        // later put-back or take-out. An editor can race each of those writes
        // as it raced the move, so the race window and the watch count from it.
        qint64 wroteAtNs = 0;
        OrgFileFingerprint destSeen;   // the files as they were last looked at (none yet: looked at first)
        OrgFileFingerprint sourceSeen;
        // Whether the last look found the entry in the destination, and when
        // a look last did so since halvornd's last write for the move (0:
        // none yet), as file times: an entry gone since was taken out after
        // that time, whenever the file last changed.
        bool inDest = false;
        qint64 seenInDestAtNs = 0;
        // The move could not put the entry back into the destination
        // itself (another program kept saving it): it is in neither file
        // until the look puts it back, or keeps it beside the file.
        bool owed = false;
        // When the last try to put an owed entry back failed because the
        // file was saved again meanwhile (0: none yet); the entry is kept
        // beside the file only once no try was possible for owedMs.
        qint64 owedTriedAtNs = 0;
        // Each file as halvornd's last write for the move left it (stat
        // only; none when not known), and the time of the first change of
        // another program a look noticed since (0: none yet), as the earlier
        // of the file's change and modification times. An editor that keeps
        // saving carries a racing save on in saves of its own, whose times
        // are later than the race window: the first one noticed tells when
        // the saving began.
        OrgFileFingerprint destWrote;
        OrgFileFingerprint sourceWrote;
        qint64 destChangedAtNs = 0;
        qint64 sourceChangedAtNs = 0;
        // When a look last read both files whole while nobody wrote them
        // (0: none yet): a move is let go only after such a look past its
        // race window, so that a racing save is seen before the move is.
        qint64 settledLookAtNs = 0;
        // Whether the last settled look found the entry out of the source,
        // and when a look last did so since halvornd last wrote the source
        // (0: none yet): a copy back in a source no look ever saw without
        // it is the racing save's, however late a look could read it.
        bool outOfSource = false;
        qint64 seenOutOfSourceAtNs = 0;
        // The latest change of either file a look noticed (their change
        // times): the files are looked at for watchMs past it, so that a
        // save read long before and renamed into place late, while another
        // program kept saving, is still seen (up to longestWatchMs).
        qint64 lastChangeAtNs = 0;
    };

    // How long after halvornd's last write for the move another program's
    // save can have raced it (read the file before that write). An entry
    // taken out of the destination is taken out on purpose only by a save
    // written after this, once a look after it found the entry there.
    qint64 raceWindowMs = 3000;
    // How long the files are looked at after a move, at least.
    qint64 watchMs = 10000;
    // How long a move whose files were never read settled past its race
    // window (another program kept saving them, or one cannot be read) is
    // looked at, at most.
    qint64 longestWatchMs = 60000;
    // How long an entry owed to the destination waits for a try there (from
    // the move, or from the last try another save won) before it is kept
    // beside the file instead.
    qint64 owedMs = 2000;
    // Whether a MoveFollowUp looks at the moves (it takes over what a move
    // still owes); without one a move keeps such an entry beside the file.
    std::atomic<bool> followed{false};

    // Keeps the moves in the file at `path` from now on, and takes up those
    // a previous run left there (as owed moves, watched from now).
    void keepIn(const QString &path);
    // Writes the file anew with the moves still kept: it was removed (a
    // cleaner emptied the cache folder), and lines added since would be all
    // a restart found.
    void keepAgain();
    // A move of an entry between files about to write its destination: kept
    // in the file (it is not looked at before add()); false, with `error`
    // set, when the file cannot be written (the move must not go on).
    bool begin(const Move &move, QString *error);
    // The move begun for the entry with this id ended without add() (the
    // entry is in one of its files).
    void abandon(const QString &id);
    // Keeps a move; an earlier move of the same entry is forgotten.
    void add(Move move);
    // Keeps a move begun and then undone after it wrote its destination
    // (its copy taken out of the destination again, the entry left in the
    // source): an editor holding a read of the source taken after the move
    // wrote it can still save the source without the entry, and the look
    // then puts it back into the destination. An earlier move of the same
    // entry still looked at is kept instead (it watches the same entry).
    void addUndone(Move move);
    // The moves still looked at now; those past watchMs (from halvornd's
    // last write for the move or the files' last change a look noticed) are
    // dropped, unless they still owe their entry or no look read their
    // files settled past the race window yet (up to longestWatchMs).
    QList<Move> live();
    // Whether the move is past owedMs.
    bool overdue(const Move &move) const;
    bool isEmpty() const;
    // Stores what a look at the files found (the stamps seen).
    void update(const Move &move);
    void finish(quint64 serial);
    // Whether a move still looked at involves this file.
    bool concerns(const QString &path) const;
    // halvornd wrote `path` itself, replacing `before` with `after` (the
    // file as `written`): a move whose entry this write took out of its
    // destination on purpose (a removal, a further move) is done with, and
    // for the others the write is not another program's change. A move of
    // the same entry into the file under way (begun, not added) that takes
    // its own copy out again does not end the earlier move.
    void wrote(const QString &path, const QByteArray &before, const QByteArray &after,
               const OrgFileFingerprint &written);

    // Called (outside the lock) when a move is added.
    std::function<void()> onAdded;

    static qint64 nowNs();

private:
    // These moves are let go from the file (under the lock).
    void letGoLocked(const QList<Move> &moves);
    // The moves the file keeps, by key (under the lock).
    QList<std::pair<quint64, MoveRecord::Kept>> keptLocked() const;
    // Keeps `move` in the file under a new key (under the lock).
    bool keepLocked(Move &move, QString *error = nullptr);
    // Keeps `move` as add() does (under the lock).
    void addLocked(Move move);

    mutable std::mutex m_mutex;
    QList<Move> m_moves;
    QList<Move> m_begun; // moves between the two writes, not looked at yet
    quint64 m_serial = 0;
    quint64 m_recordKeys = 0;
    MoveRecord m_record;
};

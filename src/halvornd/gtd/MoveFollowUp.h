#pragma once

#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/RecentMoves.h"

#include <QHash>
#include <QSet>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

class GtdStore;

// Looks at the two files of each move of the last few seconds
// (RecentMoves) when they change, and mends what a save that raced the move
// did after the move answered. An editor that looked at a file before the
// move wrote it and renamed its save into place after the move's last look
// either
//  - took the entry out of every file (it saved the destination): the entry
//    is written back into the destination, byte for byte as the move wrote
//    it, as the last child of its parent there (kept beside the file when the
//    parent is gone or the file cannot be written); or
//  - left it in both files (it saved the source): the copy that came back
//    leaves the source when it is the entry as moved (lines another program
//    added after it stay), whenever it came back while the move is looked
//    at; an edited copy stays, and the entry is told as being in both.
// An entry a move could not put back itself (RecentMoves::Move::owed) is
// written into the destination as soon as the file lets it (while another
// program keeps saving it, at the first look that finds it settled), and
// kept beside the file when it cannot be read for RecentMoves::owedMs or
// halvornd stops first.
// An entry gone from both files is taken for taken out on purpose only once
// a look after RecentMoves::raceWindowMs of halvornd's last write for the
// move found it in the destination (the saves that raced that write were
// over by then), and only when the save that took it out was written after
// that window (a save written within it and renamed into place late raced
// the move all the same). Until then it is put back, however late a look
// finds it gone (a starved look is no evidence of the user's intent); a
// program that keeps taking it out is answered with put-backs for
// RecentMoves::longestWatchMs from the move, then with a copy kept beside
// the file. Once taken out on purpose, the entry stays as the user left
// it, as does an entry found in another file of the roots, a copy edited in
// the source, and an entry halvornd itself took out of the destination
// (RecentMoves::wrote).
class MoveFollowUp
{
public:
    explicit MoveFollowUp(GtdStore &store);
    ~MoveFollowUp();
    MoveFollowUp(const MoveFollowUp &) = delete;
    MoveFollowUp &operator=(const MoveFollowUp &) = delete;

    // Looks at every recent move whose files changed since its last look;
    // the caller holds the writer lock. Each look at a file waits at most
    // the bound: a move with a file that does not answer is looked at
    // again later, its look not counted as settled.
    void checkNow();
    // Looks from a thread of its own, under `writerLock`: when poked (the
    // watcher saw a change), when a move is added, and every 50 ms while a
    // move is recent (changes the watcher did not report).
    void start(std::mutex &writerLock);
    void stop();
    void poke();

private:
    enum class Outcome { Watch, Done };
    Outcome check(RecentMoves::Move &move);
    Outcome putBack(RecentMoves::Move &move, const EntryWriter::FileState &dest);
    // What a move still owes the destination when it cannot be put back
    // there in time: kept beside the file.
    static void keepBeside(const RecentMoves::Move &move, const QString &why);
    Outcome takeOutOfSource(RecentMoves::Move &move, const EntryWriter::FileState &source, int heading);
    // A file read whole while nobody wrote it, and its entries by :ID:.
    struct Read
    {
        EntryWriter::FileState file;
        QHash<QString, QList<int>> headingsById;
        QList<int> headings(const QString &id) const { return headingsById.value(id); }
    };
    // The file as read now; null when it keeps changing or cannot be read.
    // Read once per look (m_reads), again after a write of ours.
    std::shared_ptr<const Read> readSettled(const QString &path);
    // Whether another file of the roots holds the entry.
    bool elsewhere(const RecentMoves::Move &move) const;
    // Whether the destination was last changed, or its text last written,
    // within the race window of the move.
    static bool changedInRace(const RecentMoves &moves, const RecentMoves::Move &move);
    // The earlier of a file's change and modification times.
    static qint64 changeTime(const struct stat &st);
    // Notes when a look first found the file changed since halvornd's last
    // write for the move (`wrote`), unless noted already, and the file's
    // latest change.
    static void noteChange(RecentMoves::Move &move, const QString &path, const OrgFileFingerprint &wrote,
                           qint64 &changedAtNs);
    // Whether a look after the race window of halvornd's last write for the
    // move found the entry in the destination.
    static bool seenPastRace(const RecentMoves &moves, const RecentMoves::Move &move);
    void run(std::mutex &writerLock);

    GtdStore &m_store;
    EntryWriter m_writer;
    QHash<QString, std::shared_ptr<const Read>> m_reads;
    // Files this look could not read at all (not merely caught mid-save).
    QSet<QString> m_unreadable;
    // When the current look began (file times): the files it reads are
    // read after it.
    qint64 m_lookedAtNs = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_poked = false;
    bool m_stop = false;
    std::thread m_thread;
};

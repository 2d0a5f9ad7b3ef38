#pragma once

#include "halvornd/gtd/GtdMoves.h"
#include "halvornd/gtd/MoveDescriptors.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/RecentMoves.h"

#include <QString>

class RequestError;

#include <functional>
#include <optional>

// The one engine of every move of an entry's subtree from one file to
// another (refile, clarify, area and project changes, reorder, delete to
// ArchiveDeleted.org, archive and restore), losing nothing: the destination
// is written first, then the source. Nothing is written while the source
// differs from the text the move was computed on, or while an editor's lock
// refuses either file. The entry leaves the source only once it is seen in
// the destination as written; a program that replaced the destination from
// an older read makes the move a conflict with the entry still in the source
// (or, when that happens after the source was written, the entry is put back
// into the destination, at once or by MoveFollowUp as soon as the file
// settles, and the move answers as made: the entry has left the source).
// Should the source change between the two writes,
// the entry is removed from the new text when its subtree is still the one
// that was copied; when the subtree itself was edited, the copy is taken out
// of the destination again and FileChanged starts the whole change anew
// (EntryWriter::retrying); when it cannot be found again by its id (renamed,
// its drawer cut off from the heading, the file caught in the middle of a
// save), the copy is taken out and the answer is a conflict, never a success
// with the entry in both files. A save of the source that lands after our
// write and brings the entry back (a program that looked at the file before
// the write and renamed its text into place after it) is settled: the entry,
// as it was copied, is taken out of the source again (lines the program
// added stay); brought back edited, it makes the move a conflict, the copy
// taken out of the destination. Such saves landing
// after the answer are for MoveFollowUp, which looks at both files for a
// while after each move. The statistics cookies of the entry's old and new
// parent follow. Before the destination is written, the move holds back the
// descriptors the steps after it need (MoveDescriptors), or is refused; an
// entry that could not be taken out of the destination again is in both
// files, and the answer and the late-write list say so, naming both files.
class SubtreeTransfer
{
public:
    struct Move
    {
        QString sourcePath;
        OrgFileFingerprint sourceFingerprint;
        OrgDocument original;  // the source as read
        OrgDocument edited;    // the same with the entry's own edits (no heading added or removed)
        int heading = -1;
        QString originalId;    // finds the entry again in a newer source text
        QString destPath;
        // Where the subtree goes in the destination as read now; nullopt when
        // the place is gone (the change starts again). May edit the
        // destination (e.g. write the new parent's id) without adding or
        // removing headings.
        std::function<std::optional<OrgEditor::InsertPoint>(OrgDocument &dest)> where;
    };

    explicit SubtreeTransfer(EntryWriter &writer) : m_writer(writer), m_moves(writer) {}

    // The placed entry: destination path and 1-based line.
    GtdMoves::Placed run(const Move &move);

private:
    // The destination as the move writes it.
    struct Placing
    {
        OrgDocument document;
        QByteArray placed; // the subtree as it stands there
        int level = 1;
        int line = 0;      // where it starts (0-based)
        RecentMoves::Move record; // its parent there, for the look after the answer
    };
    // Places the subtree in the destination as read (`dest`); throws a
    // conflict when the file holds the entry's :ID: already, FileChanged
    // when the place is gone.
    Placing place(const Move &move, const EntryWriter::FileState &dest) const;
    // The move as kept for the look after the answer and for a restart.
    static RecentMoves::Move recordOf(const Move &move, const Placing &placing);
    // Keeps the move where a restart finds it (an entry with an :ID: moved
    // between files); true when it was kept; throws when it cannot be.
    bool keepForRestart(const Move &move, const RecentMoves::Move &record);
    // Writes the destination, and makes sure it holds the entry now: a
    // conflict, the entry left in the source only, when it does not.
    void writeDestination(const Move &move, const EntryWriter::FileState &dest, const Placing &placing,
                          RecentMoves::Move &record);
    // Writes the source without the entry (read again when it changed
    // meanwhile, the entry still as copied) and settles the move; nullopt
    // when the entry itself was edited since it was copied.
    std::optional<GtdMoves::Placed> writeSource(const Move &move, const Placing &placing, RecentMoves::Move &record,
                                                const GtdMoves::Placed &result);
    // After the entry was edited during the move: the copy is taken out of
    // the destination and the change starts again (FileChanged); a copy
    // that stays makes the move a conflict naming both files.
    [[noreturn]] void startAgain(const Move &move, const QByteArray &placed, const RecentMoves::Move &record);
    // The document without the subtree, its parent's statistics cookie recomputed.
    static OrgDocument withoutSubtree(const OrgDocument &doc, int h);
    // Headings with a keyword in the subtree of `h`.
    static int tasksIn(const OrgDocument &doc, int h);
    struct Found
    {
        int heading = -1;
        bool exact = false; // its subtree starts with the bytes we wrote
    };
    // The placed entry in a document: the heading whose subtree starts with
    // `placed`, else the heading with the entry's :ID: `id`.
    static Found findPlaced(const OrgDocument &doc, const QByteArray &placed, const QString &id);
    // How many entries of `doc` are the entry `h` of `original`: those with
    // its :ID:, or with its heading line when it has none.
    static int copiesIn(const OrgDocument &doc, const OrgDocument &original, int h);
    // Whether the source, read again after the entry was written out of it,
    // holds the entry as often as before (another program's save replaced
    // our write).
    bool backInSource(const Move &move, const OrgDocument &source, int heading) const;
    // Whether the source, read whole now, no longer holds the :ID: the
    // moved entry had there anywhere (another program saved it without the
    // entry). False for an entry that had none, or a file that cannot be
    // read settled.
    bool goneFromSource(const Move &move) const;
    // The :ID: the moved entry carries.
    static QString placedId(const Move &move);
    // Takes the entry out of the source again when another program's save
    // of an older read brought it back there exactly as it was copied (lines
    // added after it stay): the move is settled. False when it is not there
    // once as copied, or the source cannot be written.
    bool takeOutOfSourceAgain(const Move &move, RecentMoves::Move &record);
    // Whether the destination holds the placed subtree now; `unreadable`,
    // when given, tells whether it could not be read at all.
    bool inDestination(const Move &move, const QByteArray &placed, bool *unreadable = nullptr) const;
    // Takes the placed copy out of the destination again (other changes
    // kept); false when it is still there (someone keeps changing the file,
    // edited the copy, or it cannot be read or written): the entry is in
    // both files then, which is reported (EntryInBoth).
    bool takeBack(const Move &move, const QByteArray &placed);
    // Takes the copy back and throws `error`; when the copy stays, the
    // error names both files the entry is in. An entry left in the source
    // only is watched there (watchUndone()).
    [[noreturn]] void undo(const Move &move, const QByteArray &placed, RecentMoves::Move record,
                           const RequestError &error);
    // Hands a move whose copy was taken out of the destination again to the
    // look after moves: a save of the source from a read taken after the
    // move wrote it would otherwise take out its last copy unseen.
    void watchUndone(RecentMoves::Move record);
    // `error` with the entry named as being in both files.
    static RequestError inBoth(const Move &move, const RequestError &error);
    // Writes the placed subtree into the destination again after another
    // program replaced it; false when that failed (the entry is in neither
    // file: the caller hands it to MoveFollowUp or keeps it beside the file).
    bool putBack(const Move &move, const QByteArray &placed, int level);
    // After the source was written: the answer the move gets from what the
    // two files hold now (back in the source, in the destination, put back,
    // owed to the destination, or kept beside it).
    GtdMoves::Placed settle(const Move &move, const OrgDocument &source, int heading, const QByteArray &placed,
                            int level, RecentMoves::Move record, const GtdMoves::Placed &result);
    // Keeps a finished move for the look at its files after the answer.
    void remember(RecentMoves::Move record);
    static RequestError conflict(const QString &path, const QString &why);

    EntryWriter &m_writer;
    GtdMoves m_moves;
    MoveDescriptors m_held;
};

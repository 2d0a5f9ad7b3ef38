#pragma once

#include "halvornd/EntryWriter.h"
#include "halvornd/GtdMoves.h"
#include "halvornd/org/OrgEditor.h"

#include <QString>

#include <functional>
#include <optional>

// Moves an entry's subtree from one file to another, losing nothing: the
// destination is written first, then the source. Nothing is written while
// the source differs from the text the move was computed on. Should the
// source change between the two writes, the entry is removed from the new
// text when its subtree is still the one that was copied; when the subtree
// itself was edited, the copy is taken out of the destination again and
// FileChanged starts the whole change anew (EntryWriter::retrying).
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
        // the place is gone (the change starts again).
        std::function<std::optional<OrgEditor::InsertPoint>(const OrgDocument &dest)> where;
    };

    explicit SubtreeTransfer(EntryWriter &writer) : m_writer(writer), m_moves(writer) {}

    // The placed entry: destination path and 1-based line.
    GtdMoves::Placed run(const Move &move);

    // Called between the destination write and the source write (tests).
    std::function<void()> afterDestinationWritten;

private:
    // The document without the subtree, its parent's statistics cookie recomputed.
    static OrgDocument withoutSubtree(const OrgDocument &doc, int h);
    void rollBack(const Move &move, const QByteArray &written, const QByteArray &previous);

    EntryWriter &m_writer;
    GtdMoves m_moves;
};

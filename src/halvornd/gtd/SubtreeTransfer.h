#pragma once

#include "halvornd/gtd/GtdMoves.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/store/EntryWriter.h"

#include <QString>

#include <functional>
#include <optional>

// The one engine of every move of an entry's subtree from one file to
// another (refile, clarify, area and project changes, reorder, delete to
// ArchiveDeleted.org, archive and restore), losing nothing: the destination
// is written first, then the source. Nothing is written while the source
// differs from the text the move was computed on, or while an editor's lock
// refuses either file. Should the source change between the two writes, the
// entry is removed from the new text when its subtree is still the one that
// was copied; when the subtree itself was edited, the copy is taken out of
// the destination again and FileChanged starts the whole change anew
// (EntryWriter::retrying). The statistics cookies of the entry's old and new
// parent follow.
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
    // The document without the subtree, its parent's statistics cookie recomputed.
    static OrgDocument withoutSubtree(const OrgDocument &doc, int h);
    void rollBack(const Move &move, const QByteArray &written, const QByteArray &previous);

    EntryWriter &m_writer;
    GtdMoves m_moves;
};

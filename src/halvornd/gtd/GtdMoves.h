#pragma once

#include "halvornd/org/OrgEditor.h"
#include "halvornd/store/EntryWriter.h"

#include <QString>

// Moves of an entry's subtree: within its file, or to another one through
// SubtreeTransfer (the destination is written first, then the source, so a
// crash leaves a duplicate and never a loss). Bytes of the subtree are kept
// apart from the leading stars of its headings and the :ID: of moved
// sub-entries that had only a derived one (it would change with the file).
class GtdMoves
{
public:
    struct Placed
    {
        QString path;
        int line = 0;
    };

    explicit GtdMoves(EntryWriter &writer) : m_writer(writer) {}

    // `source` is the entry's file with the entry's own edits already made
    // (its id written); `heading` the entry in it, `entryId` its :ID:.
    // Destination: `point` in the file `destPath` (may be the same file).
    // `destEdit` may change the destination document before the insert
    // (e.g. write the project's id) and must not add or remove headings.
    Placed move(const EntryWriter::Target &target, const OrgDocument &source, int heading, const QString &entryId,
                const QString &destPath, OrgEditor::InsertPoint point,
                const std::function<OrgDocument(const OrgDocument &, int destHeading)> &destEdit = {},
                const QString &destHeadingId = {});

    // Heading index of the entry with this id in a document of `path`
    // (its :ID: or derived id); -1 when none.
    int headingById(const OrgDocument &doc, const QString &path, const QString &id) const;

    // Recomputes the cookie of the heading with `projectId` (when it has one).
    OrgDocument withCookieUpdated(const OrgDocument &doc, const QString &path, const QString &projectId) const;

    // The moved entry's sub-entries (headings with a keyword) that have no
    // :ID: get the derived id they had in the source file, so clients
    // holding it still find them after the move.
    OrgDocument withIdsWritten(const EntryWriter::Target &target, const OrgDocument &edited, int heading) const;

private:
    // Cookies of the entry's old parent (by id) and of its new parent.
    OrgDocument withCookiesAround(const OrgDocument &doc, const QString &path, const QString &oldParentId,
                                  const QString &entryId) const;

    EntryWriter &m_writer;
};

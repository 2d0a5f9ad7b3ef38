/*
 * Moves one entry's subtree while keeping ids and cookies in step. move() takes one of two paths:
 * within a file it builds the whole result in memory and writes it once, while for another file it
 * fills in a SubtreeTransfer::Move and lets that run. The helpers take a document and return a
 * changed copy, so nothing reaches the disk through them. Because edits shift heading indices and
 * lines, headings are found again by id after a step that may have moved them.
 */
#include "halvornd/gtd/GtdMoves.h"

#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/gtd/SubtreeTransfer.h"
#include "halvornd/org/OrgIds.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"

int GtdMoves::headingById(const OrgDocument &doc, const QString &path, const QString &id) const
{
    // A heading without an ID property reads as an empty string below, so an empty id would match
    // the first such heading.
    if (id.isEmpty())
        return -1;
    // Written ids are tried before derived ones; with duplicates the first heading in file order
    // wins.
    for (int h = 0; h < doc.headingCount(); ++h)
        if (doc.propertyValue(h, "ID").value_or(QString()).trimmed() == id)
            return h;
    QString rel;
    const int ws = m_writer.store().workspaceOf(path, &rel);
    // Derived ids need the workspace and the relative path, so outside the workspaces only a
    // written ID can be found.
    if (ws < 0)
        return -1;
    const QStringList ids = OrgIds::ids(doc, m_writer.store().settings().workspaces.at(ws).id, rel);
    return int(ids.indexOf(id));
}

OrgDocument GtdMoves::withCookieUpdated(const OrgDocument &doc, const QString &path, const QString &projectId) const
{
    const int h = headingById(doc, path, projectId);
    // An unknown or empty id leaves the document as it is, which is what an entry that had no
    // parent relies on.
    if (h < 0)
        return doc;
    EntryEditor ed(doc, h);
    ed.updateCookies();
    return ed.document();
}

OrgDocument GtdMoves::withCookiesAround(const OrgDocument &doc, const QString &path, const QString &oldParentId,
                                        const QString &entryId) const
{
    OrgDocument out = withCookieUpdated(doc, path, oldParentId);
    // Looked up in `out`, not in `doc`: the new parent is reached through the entry at its new
    // place.
    const int h = headingById(out, path, entryId);
    if (h >= 0) {
        EntryEditor ed(out, h);
        ed.updateParentCookies();
        out = ed.document();
    }
    return out;
}

OrgDocument GtdMoves::withIdsWritten(const EntryWriter::Target &target, const OrgDocument &edited, int heading) const
{
    QString rel;
    const int ws = m_writer.store().workspaceOf(target.path, &rel);
    if (ws < 0)
        return edited;
    // The ids clients hold: those of the file as it was read.
    const QStringList ids = OrgIds::ids(target.document, m_writer.store().settings().workspaces.at(ws).id, rel);
    OrgDocument doc = edited;
    for (int h = heading + 1; h < doc.headingCount() && doc.heading(h).line < doc.heading(heading).subtreeEnd; ++h) {
        if (doc.heading(h).keyword.isNull() || h >= ids.size())
            continue;
        if (!doc.propertyValue(h, "ID").value_or(QString()).trimmed().isEmpty())
            continue;
        EntryEditor ed(doc, h);
        // The index h comes from the edited document but picks an id of the file as read, so edits
        // made before this call must not add or remove headings.
        ed.setProperty(QStringLiteral("ID"), ids.at(h));
        doc = ed.document();
    }
    return doc;
}

GtdMoves::Placed GtdMoves::move(const EntryWriter::Target &target, const OrgDocument &source, int heading,
                                const QString &entryId, const QString &destPath, OrgEditor::InsertPoint point,
                                const std::function<OrgDocument(const OrgDocument &, int)> &destEdit,
                                const QString &destHeadingId)
{
    if (destPath == target.path) {
        const OrgEditor editor;
        OrgDocument doc = source;
        // The old parent, whose cookie follows its children.
        QString oldParentId;
        // The parent is remembered by id, since its index may no longer hold once the subtree has
        // moved.
        if (const int parent = doc.heading(heading).parent; parent >= 0) {
            QString rel;
            const int ws = m_writer.store().workspaceOf(target.path, &rel);
            if (ws >= 0)
                oldParentId = OrgIds::ids(doc, m_writer.store().settings().workspaces.at(ws).id, rel).value(parent);
        }
        if (!destHeadingId.isEmpty()) {
            point.heading = headingById(doc, destPath, destHeadingId);
            if (point.heading < 0) {
                m_writer.throwIfChanging(destPath, target.document.bytes());
                throw RequestError::notFound(QStringLiteral("Task not found: %1").arg(destHeadingId));
            }
            if (destEdit) {
                doc = destEdit(doc, point.heading);
                // Only the destination is looked up again; `heading` is used on unchanged, hence
                // the rule that destEdit keeps the headings as they are.
                point.heading = headingById(doc, destPath, destHeadingId);
            }
        }
        if (point.heading >= heading && point.heading >= 0
            && doc.heading(point.heading).line < doc.heading(heading).subtreeEnd)
            throw RequestError::invalid(QStringLiteral("Cannot move a heading into its own subtree"));
        const OrgEdit edit = editor.moveSubtree(doc, heading, point);
        // An empty edit still leads to the write below, as `source` carries the entry's own edits.
        if (!edit.isEmpty())
            doc = doc.applied(edit);
        doc = withCookiesAround(doc, destPath, oldParentId, entryId);
        m_writer.write(target.path, target.fingerprint, doc);
        const int h = headingById(doc, destPath, entryId);
        // Heading lines count from 0 and Placed::line from 1; 0 means the entry was not found
        // again.
        return {destPath, h >= 0 ? doc.heading(h).line + 1 : 0};
    }

    SubtreeTransfer::Move move;
    move.sourcePath = target.path;
    move.sourceFingerprint = target.fingerprint;
    move.original = target.document;
    move.edited = withIdsWritten(target, source, heading);
    move.heading = heading;
    move.originalId = target.entry.id();
    move.destPath = destPath;
    // The anchor is resolved in the document handed to the callback, not in one read earlier, and
    // `point` is copied so that each call starts from the same values.
    move.where = [this, point, destPath, destHeadingId, destEdit](OrgDocument &dest) {
        OrgEditor::InsertPoint at = point;
        if (!destHeadingId.isEmpty()) {
            at.heading = headingById(dest, destPath, destHeadingId);
            if (at.heading < 0) {
                // The destination read in the middle of another program's save.
                m_writer.throwIfChanging(destPath, dest.bytes());
                throw RequestError::notFound(QStringLiteral("Task not found: %1").arg(destHeadingId));
            }
            if (destEdit) {
                dest = destEdit(dest, at.heading);
                at.heading = headingById(dest, destPath, destHeadingId);
            }
        }
        return std::optional<OrgEditor::InsertPoint>(at);
    };
    return SubtreeTransfer(m_writer).run(move);
}

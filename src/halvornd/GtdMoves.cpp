/*
 * Moves a heading with its subtree to another place, within one org file or into a second one, and
 * refreshes the cookies of the projects involved. Heading numbers shift with edits, so destination
 * headings are looked up again by id once the document has changed. Within one file the result is
 * a single write; between files the destination is written before the source, so a failure in
 * between leaves the entry twice rather than nowhere.
 */
#include "halvornd/GtdMoves.h"

#include "halvornd/EntryEditor.h"
#include "halvornd/GtdStore.h"
#include "halvornd/RequestError.h"
#include "halvornd/org/OrgIds.h"

// A matching ID property wins over the list from OrgIds, which is parallel to the headings.
// Returns -1 for an empty or unknown id and, without a matching property, for a path outside the
// workspaces.
int GtdMoves::headingById(const OrgDocument &doc, const QString &path, const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (int h = 0; h < doc.headingCount(); ++h)
        if (doc.propertyValue(h, "ID").value_or(QString()).trimmed() == id)
            return h;
    QString rel;
    const int ws = m_writer.store().workspaceOf(path, &rel);
    if (ws < 0)
        return -1;
    const QStringList ids = OrgIds::ids(doc, m_writer.store().settings().workspaces.at(ws).id, rel);
    return int(ids.indexOf(id));
}

// Returns the document unchanged when the id is empty or not found, so callers need not check
// whether there is a project.
OrgDocument GtdMoves::withCookieUpdated(const OrgDocument &doc, const QString &path, const QString &projectId) const
{
    const int h = headingById(doc, path, projectId);
    if (h < 0)
        return doc;
    EntryEditor ed(doc, h);
    ed.updateCookies();
    return ed.document();
}

GtdMoves::Placed GtdMoves::move(const EntryWriter::Target &target, const OrgDocument &source, int heading,
                                const QString &entryId, const QString &destPath, OrgEditor::InsertPoint point,
                                const std::function<OrgDocument(const OrgDocument &, int)> &destEdit,
                                const QString &destHeadingId)
{
    const OrgEditor editor;
    // The old outline project, whose cookie follows its children.
    QString oldProjectId;
    // An outline project lies in the same file as its child, so its cookie can be updated in the
    // same write as the source.
    if (target.entry.projectEntry >= 0)
        oldProjectId = target.model->resolved(target.model->resolved(target.ref).project).taskId;

    if (destPath == target.path) {
        OrgDocument doc = source;
        if (!destHeadingId.isEmpty()) {
            point.heading = headingById(doc, destPath, destHeadingId);
            if (point.heading < 0)
                throw RequestError::notFound(QStringLiteral("Task not found: %1").arg(destHeadingId));
            if (destEdit) {
                doc = destEdit(doc, point.heading);
                point.heading = headingById(doc, destPath, destHeadingId);
            }
        }
        if (point.heading >= heading && point.heading >= 0
            && doc.heading(point.heading).line < doc.heading(heading).subtreeEnd)
            throw RequestError::invalid(QStringLiteral("Cannot move a heading into its own subtree"));
        const OrgEdit edit = editor.moveSubtree(doc, heading, point);
        if (!edit.isEmpty())
            doc = doc.applied(edit);
        doc = withCookieUpdated(doc, destPath, oldProjectId);
        doc = withCookieUpdated(doc, destPath, destHeadingId);
        m_writer.write(target.path, target.fingerprint, doc.bytes());
        const int h = headingById(doc, destPath, entryId);
        // The result is one more than the document's line, so that 0 can stand for an entry not
        // found by its id.
        return {destPath, h >= 0 ? doc.heading(h).line + 1 : 0};
    }

    // Destination first.
    EntryWriter::FileState dest = m_writer.readFile(destPath);
    OrgDocument destDoc = dest.document;
    if (!destHeadingId.isEmpty()) {
        point.heading = headingById(destDoc, destPath, destHeadingId);
        if (point.heading < 0)
            throw RequestError::notFound(QStringLiteral("Task not found: %1").arg(destHeadingId));
        if (destEdit) {
            destDoc = destEdit(destDoc, point.heading);
            point.heading = headingById(destDoc, destPath, destHeadingId);
        }
    }
    // The level comes from the destination, so the subtree is extracted for the depth it will have
    // there.
    const int level = OrgEditor::levelAt(destDoc, point);
    const QByteArray subtree = OrgEditor::extractSubtree(source, heading, level);
    const OrgEdit insert = editor.insertSubtree(destDoc, point, subtree);
    destDoc = destDoc.applied(insert);
    destDoc = withCookieUpdated(destDoc, destPath, destHeadingId);
    m_writer.writeState(dest, destDoc.bytes());
    const int placedHeading = headingById(destDoc, destPath, entryId);
    const Placed placed{destPath, placedHeading >= 0 ? destDoc.heading(placedHeading).line + 1 : 0};

    // Then the source. Should the source change meanwhile, remove the entry
    // from its new text; never write the destination twice.
    OrgDocument srcDoc = source;
    int srcHeading = heading;
    OrgFileFingerprint fingerprint = target.fingerprint;
    for (int attempt = 0; attempt < 3; ++attempt) {
        OrgDocument doc = srcDoc.applied(editor.removeSubtree(srcDoc, srcHeading));
        doc = withCookieUpdated(doc, target.path, oldProjectId);
        try {
            m_writer.write(target.path, fingerprint, doc.bytes());
            return placed;
        } catch (const FileChanged &) {
            // Text, fingerprint and heading are all taken afresh, so the next attempt keeps the
            // change made meanwhile.
            EntryWriter::FileState fresh = m_writer.readFile(target.path);
            srcDoc = fresh.document;
            fingerprint = fresh.fingerprint;
            srcHeading = headingById(srcDoc, target.path, target.entry.id());
            if (srcHeading < 0)
                return placed; // gone from the source already
        }
    }
    return placed;
}

#include "halvornd/gtd/SubtreeTransfer.h"

#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/RequestError.h"

#include <QFileInfo>

OrgDocument SubtreeTransfer::withoutSubtree(const OrgDocument &doc, int h)
{
    const int parent = doc.heading(h).parent;
    OrgDocument out = doc.applied(OrgEditor().removeSubtree(doc, h));
    if (parent >= 0) {
        EntryEditor ed(out, parent); // the parent precedes the subtree: same index
        ed.updateCookies();
        out = ed.document();
    }
    return out;
}

void SubtreeTransfer::rollBack(const Move &move, const QByteArray &written, const QByteArray &previous)
{
    try {
        const EntryWriter::FileState now = m_writer.readFile(move.destPath);
        if (now.exists && now.document.bytes() == written) {
            m_writer.write(move.destPath, now.fingerprint, previous);
            return;
        }
    } catch (...) {
    }
    // Someone changed the destination too: leave the copy (a duplicate, never a loss).
    DaemonLog::warn(QStringLiteral("store"), QStringLiteral("entry %1 left in both %2 and %3")
                                                 .arg(move.originalId, QFileInfo(move.destPath).fileName(),
                                                      QFileInfo(move.sourcePath).fileName()));
}

GtdMoves::Placed SubtreeTransfer::run(const Move &move)
{
    const OrgEditor editor;
    // A move that must not write the source writes nothing at all.
    m_writer.checkEditorLock(move.sourcePath);
    const EntryWriter::FileState dest = m_writer.readFile(move.destPath);
    OrgDocument destDoc = dest.document;
    const std::optional<OrgEditor::InsertPoint> point = move.where(destDoc);
    if (!point)
        throw FileChanged(move.destPath);
    const int level = OrgEditor::levelAt(destDoc, *point);
    const int line = OrgEditor::insertionLine(destDoc, *point);
    const QByteArray subtree = OrgEditor::extractSubtree(move.edited, move.heading, level);
    destDoc = destDoc.applied(editor.insertSubtree(destDoc, *point, subtree));
    for (int h = 0; h < destDoc.headingCount(); ++h) {
        if (destDoc.heading(h).line == line) {
            EntryEditor placedEntry(destDoc, h);
            placedEntry.updateParentCookies();
            destDoc = placedEntry.document();
            break;
        }
    }
    const GtdMoves::Placed placed{move.destPath, line + 1};

    // Destination first, and only while the source is what the move was computed on.
    if (!OrgFileWriter::stat(move.sourcePath).sameStat(move.sourceFingerprint))
        throw FileChanged(move.sourcePath);
    m_writer.writeState(dest, destDoc.bytes());
    if (m_writer.afterDestinationWritten)
        m_writer.afterDestinationWritten();

    const QByteArray copied = move.original.text(move.original.subtreeRange(move.heading));
    OrgDocument source = move.original;
    int heading = move.heading;
    OrgFileFingerprint fingerprint = move.sourceFingerprint;
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            m_writer.write(move.sourcePath, fingerprint, withoutSubtree(source, heading).bytes());
            return placed;
        } catch (const RequestError &) {
            // The source cannot be written (an editor's lock, an I/O error):
            // the entry stays where it was, and only there.
            rollBack(move, destDoc.bytes(), dest.document.bytes());
            throw;
        } catch (const FileChanged &) {
            const EntryWriter::FileState fresh = m_writer.readFile(move.sourcePath);
            const int h = fresh.exists ? m_moves.headingById(fresh.document, move.sourcePath, move.originalId) : -1;
            if (h < 0)
                return placed; // gone from the source already
            if (fresh.document.text(fresh.document.subtreeRange(h)) != copied)
                break; // the entry itself was edited: its copy is out of date
            source = fresh.document;
            heading = h;
            fingerprint = fresh.fingerprint;
        }
    }
    rollBack(move, destDoc.bytes(), dest.document.bytes());
    throw FileChanged(move.sourcePath);
}

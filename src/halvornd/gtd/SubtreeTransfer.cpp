#include "halvornd/gtd/SubtreeTransfer.h"

#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/gtd/EntryInBoth.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/GtdStore.h"

#include "platform/BoundedFileAccess.h"
#include "platform/LateWriteGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <chrono>
#include <thread>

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

int SubtreeTransfer::tasksIn(const OrgDocument &doc, int h)
{
    int n = 0;
    for (int i = h; i < doc.headingCount() && doc.heading(i).line < doc.heading(h).subtreeEnd; ++i)
        n += doc.heading(i).keyword.isNull() ? 0 : 1;
    return n;
}

SubtreeTransfer::Found SubtreeTransfer::findPlaced(const OrgDocument &doc, const QByteArray &placed, const QString &id)
{
    // As written, perhaps with lines another program added after it.
    for (int h = 0; h < doc.headingCount(); ++h)
        if (doc.view(doc.subtreeRange(h)).startsWith(placed))
            return {h, true};
    // Edited by another program since.
    if (!id.isEmpty())
        for (int h = 0; h < doc.headingCount(); ++h)
            if (doc.propertyValue(h, "ID").value_or(QString()).trimmed() == id)
                return {h, false};
    return {};
}

int SubtreeTransfer::copiesIn(const OrgDocument &doc, const OrgDocument &original, int h)
{
    // By its :ID: when it has one, else by its heading line: edits of its
    // body (another program's lines added at the end of the file) keep it
    // the same entry.
    const QString id = original.propertyValue(h, "ID").value_or(QString()).trimmed();
    const QByteArray line = original.lineText(original.heading(h).line).toByteArray();
    int n = 0;
    for (int i = 0; i < doc.headingCount(); ++i)
        n += id.isEmpty() ? doc.lineText(doc.heading(i).line) == line
                          : doc.propertyValue(i, "ID").value_or(QString()).trimmed() == id;
    return n;
}

bool SubtreeTransfer::backInSource(const Move &move, const OrgDocument &source, int heading) const
{
    try {
        const EntryWriter::FileState now = m_writer.readFile(move.sourcePath);
        return now.exists && copiesIn(now.document, source, heading) >= copiesIn(source, source, heading);
    } catch (const RequestError &) {
        return false;
    }
}

bool SubtreeTransfer::goneFromSource(const Move &move) const
{
    // Only an entry that had an :ID: in the source can be told apart from an
    // edited one there (one the move gave an :ID: to had none), and only in
    // the file read whole while nobody wrote it.
    const QString id = move.original.propertyValue(move.heading, "ID").value_or(QString()).trimmed();
    if (id.isEmpty())
        return false;
    bool settled = false;
    EntryWriter::FileState now;
    try {
        now = m_writer.readFileAtOnce(move.sourcePath, &settled);
    } catch (const RequestError &) {
        return false;
    }
    if (!settled || !now.exists)
        return false;
    // Not under any heading, nor as a stray drawer line left by an edit.
    const QByteArray value = id.toUtf8();
    for (const QByteArray &line : now.document.bytes().split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.size() >= 4 && text.first(4).toUpper() == ":ID:" && text.sliced(4).trimmed() == value)
            return false;
    }
    return true;
}

QString SubtreeTransfer::placedId(const Move &move)
{
    return move.edited.propertyValue(move.heading, "ID").value_or(QString()).trimmed();
}

bool SubtreeTransfer::inDestination(const Move &move, const QByteArray &placed, bool *unreadable) const
{
    if (unreadable)
        *unreadable = false;
    // A file caught in the middle of another program's save in place reads
    // short or empty: it is only taken as lacking the entry when read in one
    // look with nobody writing it (within a bound; then as lacking it). Two
    // reads with a look for a writer between them can fall in the empty
    // moments of two saves, and the look between the saves.
    for (int attempt = 0; attempt < 50; ++attempt) {
        try {
            bool settled = false;
            const EntryWriter::FileState now = m_writer.readFileAtOnce(move.destPath, &settled);
            if (now.exists && findPlaced(now.document, placed, placedId(move)).heading >= 0)
                return true;
            if (settled)
                return false;
        } catch (const RequestError &) {
            if (unreadable)
                *unreadable = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool SubtreeTransfer::takeBack(const Move &move, const QByteArray &placed)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            const EntryWriter::FileState now = m_writer.readFile(move.destPath);
            const Found found = now.exists ? findPlaced(now.document, placed, placedId(move)) : Found{};
            if (found.heading < 0) {
                // Not there (any more): the entry is in the source only.
                DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: no copy there to take out")
                                                              .arg(move.originalId, QFileInfo(move.destPath).fileName()));
                return true;
            }
            if (!found.exact)
                break; // edited there since: both copies stay
            // Exactly the bytes we wrote; what others added after them stays.
            const OrgDocument &doc = now.document;
            const int parent = doc.heading(found.heading).parent;
            OrgEdit cut;
            cut.add(doc.lineStart(doc.heading(found.heading).line), placed.size(), QByteArray());
            OrgDocument out = doc.applied(cut);
            if (parent >= 0) {
                EntryEditor ed(out, parent);
                ed.updateCookies();
                out = ed.document();
            }
            m_writer.write(move.destPath, now.fingerprint, out.bytes());
            DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: copy taken out of it again")
                                                          .arg(move.originalId, QFileInfo(move.destPath).fileName()));
            return true;
        } catch (const FileChanged &) {
            continue;
        } catch (...) {
            break;
        }
    }
    // Someone keeps changing the destination, edited the copy, or the file
    // cannot be read or written: leave it (a duplicate, never a loss), and
    // tell.
    EntryInBoth::report(move.originalId, move.edited.title(move.heading), move.destPath, move.sourcePath,
                        QStringLiteral(": the copy could not be taken out of %1 again")
                            .arg(QFileInfo(move.destPath).fileName()),
                        m_held.listFd());
    return false;
}

void SubtreeTransfer::undo(const Move &move, const QByteArray &placed, RecentMoves::Move record, const RequestError &error)
{
    DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: undone (%3)")
                                                  .arg(move.originalId, QFileInfo(move.destPath).fileName(), error.message()));
    if (takeBack(move, placed)) {
        watchUndone(std::move(record));
        throw error;
    }
    throw inBoth(move, error);
}

void SubtreeTransfer::watchUndone(RecentMoves::Move record)
{
    if (record.id.isEmpty() || record.sourcePath == record.destPath)
        return;
    // The entry is in the source only, where a save from a read taken
    // after our writes can still take it out: its files are looked at as
    // after a move, from now.
    record.wroteAtNs = RecentMoves::nowNs();
    if (record.movedAtNs == 0)
        record.movedAtNs = record.wroteAtNs;
    record.destWrote = EntryWriter::statWritten(record.destPath);
    record.inDest = false;
    record.owed = false;
    m_writer.store().recentMoves().addUndone(std::move(record));
}

RequestError SubtreeTransfer::inBoth(const Move &move, const RequestError &error)
{
    return RequestError(error.code(), QStringLiteral("%1; the entry \"%2\" is now in both %3 and %4")
                                          .arg(error.message(), move.edited.title(move.heading),
                                               QFileInfo(move.destPath).fileName(),
                                               QFileInfo(move.sourcePath).fileName()));
}

bool SubtreeTransfer::putBack(const Move &move, const QByteArray &placed, int level)
{
    const OrgEditor editor;
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            const EntryWriter::FileState now = m_writer.readFile(move.destPath);
            if (now.exists && findPlaced(now.document, placed, placedId(move)).heading >= 0)
                return true;
            OrgDocument doc = now.document;
            std::optional<OrgEditor::InsertPoint> point = move.where(doc);
            if (!point)
                point = OrgEditor::InsertPoint{};
            const OrgEdit insert = editor.insertSubtree(doc, *point, OrgEditor::relevel(placed, level));
            if (insert.isEmpty())
                break;
            m_writer.writeState(now, doc.applied(insert).bytes());
            DaemonLog::warn(QStringLiteral("store"),
                            QStringLiteral("another program replaced %1 while entry %2 was moved into it; the entry was put back")
                                .arg(QFileInfo(move.destPath).fileName(), move.originalId));
            return true;
        } catch (const FileChanged &) {
            continue;
        } catch (...) {
            break;
        }
    }
    return false; // the entry is in neither file
}

void SubtreeTransfer::remember(RecentMoves::Move record)
{
    if (record.id.isEmpty() || record.sourcePath == record.destPath)
        return;
    m_writer.store().recentMoves().add(std::move(record));
}

RequestError SubtreeTransfer::conflict(const QString &path, const QString &why)
{
    return RequestError(QStringLiteral("conflict"),
                        QStringLiteral("File changed on disk during the move: %1 (%2)").arg(QFileInfo(path).fileName(), why));
}

bool SubtreeTransfer::takeOutOfSourceAgain(const Move &move, RecentMoves::Move &record)
{
    const QByteArray &copied = record.copied;
    const auto notTaken = [&](const QString &why) {
        DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: back in %3, not taken out (%4)")
                                                      .arg(record.id, QFileInfo(move.destPath).fileName(),
                                                           QFileInfo(move.sourcePath).fileName(), why));
        return false;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            const EntryWriter::FileState now = m_writer.readFile(move.sourcePath);
            if (!now.exists)
                return notTaken(QStringLiteral("the file is gone"));
            const OrgDocument &doc = now.document;
            int found = -1;
            for (int h = 0; h < doc.headingCount(); ++h)
                if (doc.view(doc.subtreeRange(h)).startsWith(copied)) {
                    if (found >= 0)
                        return notTaken(QStringLiteral("it is there more than once"));
                    found = h;
                }
            if (found < 0)
                return notTaken(QStringLiteral("not there as it was moved"));
            // Lines the other program added after it (no heading among them) stay.
            const QByteArray added = doc.view(doc.subtreeRange(found)).sliced(copied.size()).toByteArray();
            if (added.startsWith('*') || added.contains("\n*"))
                return notTaken(QStringLiteral("headings were added under it"));
            OrgEdit cut;
            cut.add(doc.lineStart(doc.heading(found).line), copied.size(), QByteArray());
            OrgDocument out = doc.applied(cut);
            if (const int parent = doc.heading(found).parent; parent >= 0) {
                EntryEditor ed(out, parent); // the parent precedes the entry: same index
                ed.updateCookies();
                out = ed.document();
            }
            m_writer.write(move.sourcePath, now.fingerprint, out.bytes());
            record.sourceWrote = EntryWriter::statWritten(move.sourcePath);
            DaemonLog::warn(QStringLiteral("store"),
                            QStringLiteral("another program saved %1 from a read taken before entry %2 was moved out of "
                                           "it, with the entry; it was taken out again (it is in %3)")
                                .arg(QFileInfo(move.sourcePath).fileName(), record.id,
                                     QFileInfo(move.destPath).fileName()));
            return true;
        } catch (const FileChanged &) {
            continue;
        } catch (const RequestError &e) {
            return notTaken(e.message());
        }
    }
    return notTaken(QStringLiteral("the file kept changing"));
}

SubtreeTransfer::Placing SubtreeTransfer::place(const Move &move, const EntryWriter::FileState &dest) const
{
    // An entry already in the destination under the same :ID: (brought back
    // by another program's save after an earlier move) is never added twice.
    if (const QString id = placedId(move); !id.isEmpty() && move.destPath != move.sourcePath)
        for (int h = 0; h < dest.document.headingCount(); ++h)
            if (dest.document.propertyValue(h, "ID").value_or(QString()).trimmed() == id)
                throw conflict(move.destPath, QStringLiteral("it already holds entry %1").arg(id));
    Placing out;
    OrgDocument &destDoc = out.document;
    destDoc = dest.document;
    const std::optional<OrgEditor::InsertPoint> point = move.where(destDoc);
    if (!point)
        throw FileChanged(move.destPath);
    out.level = OrgEditor::levelAt(destDoc, *point);
    out.line = OrgEditor::insertionLine(destDoc, *point);
    const QByteArray subtree = OrgEditor::extractSubtree(move.edited, move.heading, out.level);
    destDoc = destDoc.applied(OrgEditor().insertSubtree(destDoc, *point, subtree));
    for (int h = 0; h < destDoc.headingCount(); ++h) {
        if (destDoc.heading(h).line == out.line) {
            EntryEditor placedEntry(destDoc, h);
            placedEntry.updateParentCookies();
            destDoc = placedEntry.document();
            out.placed = destDoc.text(destDoc.subtreeRange(h));
            if (const int parent = destDoc.heading(h).parent; parent >= 0) {
                out.record.parentId = destDoc.propertyValue(parent, "ID").value_or(QString()).trimmed();
                out.record.parentLine = destDoc.lineText(destDoc.heading(parent).line).toByteArray();
            }
            // A file with keyword lines of its own must read the moved
            // keywords as keywords too.
            if (tasksIn(destDoc, h) != tasksIn(move.edited, move.heading))
                throw RequestError(QStringLiteral("unsupported"),
                                   QStringLiteral("%1 declares its own TODO keywords (%2) without those of the moved entry; "
                                                  "add them to its #+TODO line to move the entry there")
                                       .arg(QFileInfo(move.destPath).fileName(), destDoc.keywords().describe()));
            break;
        }
    }
    if (out.placed.isEmpty())
        throw FileChanged(move.destPath);
    return out;
}

RecentMoves::Move SubtreeTransfer::recordOf(const Move &move, const Placing &placing)
{
    RecentMoves::Move record = placing.record;
    record.id = placedId(move);
    record.title = move.edited.title(move.heading);
    record.sourcePath = move.sourcePath;
    record.destPath = move.destPath;
    record.placed = placing.placed;
    record.copied = move.original.text(move.original.subtreeRange(move.heading));
    return record;
}

bool SubtreeTransfer::keepForRestart(const Move &move, const RecentMoves::Move &record)
{
    // What the move still has to settle, with the entry's bytes, is kept
    // where a restart finds it before the destination is written; it is
    // let go when the move ends with the entry in one file, or handed on
    // with the move to the look after the answer (remember()).
    const bool kept = !record.id.isEmpty() && move.sourcePath != move.destPath;
    if (QString error; kept && !m_writer.store().recentMoves().begin(record, &error))
        throw RequestError::io(QStringLiteral("Cannot move the entry to %1: %2").arg(QFileInfo(move.destPath).fileName(), error));
    DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: kept for a restart")
                                                  .arg(record.id, QFileInfo(move.destPath).fileName()));
    return kept;
}

void SubtreeTransfer::writeDestination(const Move &move, const EntryWriter::FileState &dest, const Placing &placing,
                                       RecentMoves::Move &record)
{
    m_writer.writeState(dest, placing.document.bytes());
    m_held.releaseSpares();
    DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: destination written")
                                                  .arg(record.id, QFileInfo(move.destPath).fileName()));
    record.destWrote = EntryWriter::statWritten(move.destPath);
    if (m_writer.afterDestinationWritten)
        m_writer.afterDestinationWritten();
    // A program that saved the destination from an older read may have
    // replaced what we wrote: the source keeps the entry then.
    bool unreadable = false;
    if (inDestination(move, placing.placed, &unreadable))
        return;
    if (unreadable && !BoundedFileAccess::answers(move.destPath) && !record.id.isEmpty()
        && move.sourcePath != move.destPath) {
        // Written, and then the file did not answer the look at it (its
        // folder went silent): the copy can be taken out no more than it
        // can be seen, so the entry is in both files. The look after
        // moves settles it as it settles a save that brought an entry
        // back into its source: once the file answers with the entry in
        // it, the entry leaves the source.
        record.movedAtNs = RecentMoves::nowNs();
        record.wroteAtNs = record.movedAtNs;
        remember(record);
        throw RequestError::io(QStringLiteral("Cannot read %1 after writing the entry \"%2\" into it: the entry is in both "
                                              "%1 and %3 for now, and leaves %3 once %1 answers again")
                                   .arg(QFileInfo(move.destPath).fileName(), record.title,
                                        QFileInfo(move.sourcePath).fileName()));
    }
    if (unreadable)
        undo(move, placing.placed, record,
             RequestError::io(QStringLiteral("Cannot read %1 after writing it; the entry stays where it was")
                                  .arg(QFileInfo(move.destPath).fileName())));
    DaemonLog::debug(QStringLiteral("store"),
                     QStringLiteral("move of entry %1 to %2: another program replaced it; the entry stays in %3")
                         .arg(record.id, QFileInfo(move.destPath).fileName(), QFileInfo(move.sourcePath).fileName()));
    throw conflict(move.destPath, QStringLiteral("another program replaced it; the entry stays where it was"));
}

std::optional<GtdMoves::Placed> SubtreeTransfer::writeSource(const Move &move, const Placing &placing,
                                                             RecentMoves::Move &record, const GtdMoves::Placed &result)
{
    const QByteArray &placed = placing.placed;
    record.movedAtNs = RecentMoves::nowNs();
    record.wroteAtNs = record.movedAtNs;
    OrgDocument source = move.original;
    int heading = move.heading;
    OrgFileFingerprint fingerprint = move.sourceFingerprint;
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            m_writer.write(move.sourcePath, fingerprint, withoutSubtree(source, heading).bytes());
            record.sourceWrote = EntryWriter::statWritten(move.sourcePath);
        } catch (const RequestError &e) {
            // The source cannot be written (an editor's lock, an I/O error):
            // the entry stays where it was, and only there.
            undo(move, placed, record, e);
        } catch (const FileChanged &) {
            const EntryWriter::FileState fresh = m_writer.readFile(move.sourcePath);
            const int h = fresh.exists ? m_moves.headingById(fresh.document, move.sourcePath, move.originalId) : -1;
            if (h < 0) {
                // Another program saved the source without the entry (from a
                // read taken after an earlier move of it, say): the copy in
                // the destination is the only one left, so it stays, and the
                // move settles as if the source had been written by us. A
                // save that brings the entry back is then taken out again as
                // after any move.
                if (goneFromSource(move)) {
                    DaemonLog::debug(QStringLiteral("store"),
                                     QStringLiteral("move of entry %1 to %2: the source was saved without it meanwhile")
                                         .arg(record.id, QFileInfo(move.destPath).fileName()));
                    return settle(move, source, heading, placed, placing.level, record, result);
                }
                // Renamed, its drawer moved away from the heading, or the file
                // read in the middle of a save: the source may still hold the
                // entry in a form that cannot be told for sure, so the copy
                // goes and the source keeps whatever it holds.
                undo(move, placed, record,
                     conflict(move.sourcePath, QStringLiteral("the entry could not be found in it again")));
            }
            if (fresh.document.text(fresh.document.subtreeRange(h)) != record.copied)
                return std::nullopt; // the entry itself was edited: its copy is out of date
            source = fresh.document;
            heading = h;
            fingerprint = fresh.fingerprint;
            continue;
        }
        DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: source written")
                                                      .arg(record.id, QFileInfo(move.destPath).fileName()));
        if (m_writer.afterSourceWritten)
            m_writer.afterSourceWritten();
        return settle(move, source, heading, placed, placing.level, record, result);
    }
    return std::nullopt;
}

void SubtreeTransfer::startAgain(const Move &move, const QByteArray &placed, const RecentMoves::Move &record)
{
    DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: the entry was edited meanwhile")
                                                  .arg(record.id, QFileInfo(move.destPath).fileName()));
    if (takeBack(move, placed)) {
        watchUndone(record);
        throw FileChanged(move.sourcePath);
    }
    throw inBoth(move, conflict(move.sourcePath, QStringLiteral("the entry was edited during the move")));
}

GtdMoves::Placed SubtreeTransfer::run(const Move &move)
{
    // A move that must not write the source writes nothing at all.
    m_writer.refuseOutsideRoots(move.sourcePath);
    m_writer.checkEditorLock(move.sourcePath);
    const EntryWriter::FileState dest = m_writer.readFile(move.destPath);
    const Placing placing = place(move, dest);
    RecentMoves::Move record = recordOf(move, placing);

    // Destination first, and only while the source is what the move was computed on.
    if (!EntryWriter::statFile(move.sourcePath).sameStat(move.sourceFingerprint))
        throw FileChanged(move.sourcePath);
    m_held.holdBack(QFileInfo(move.destPath).fileName());
    const bool kept = keepForRestart(move, record);
    const auto letGo = qScopeGuard([this, &record, kept] {
        if (kept)
            m_writer.store().recentMoves().abandon(record.id);
    });
    writeDestination(move, dest, placing, record);
    if (const std::optional<GtdMoves::Placed> settled =
            writeSource(move, placing, record, GtdMoves::Placed{move.destPath, placing.line + 1}))
        return *settled;
    // The copy is out of date: the change starts again from the files as they are.
    startAgain(move, placing.placed, record);
}

GtdMoves::Placed SubtreeTransfer::settle(const Move &move, const OrgDocument &source, int heading,
                                         const QByteArray &placed, int level, RecentMoves::Move record,
                                         const GtdMoves::Placed &result)
{
    // A program that looked at the source before our write and renamed
    // its save into place after it (as a careful editor does) brought the
    // entry back: untouched, it is taken out again and the move settled;
    // edited there, it stays there, and its copy leaves the destination.
    if (backInSource(move, source, heading) && !takeOutOfSourceAgain(move, record))
        undo(move, placed, record,
             conflict(move.sourcePath, QStringLiteral("another program saved it with the entry again; the entry stays there")));
    // Removed from the source: it must still be in the destination. A
    // save that read either file before our writes may still land: the
    // files are looked at again for a while (MoveFollowUp).
    if (inDestination(move, placed)) {
        remember(record);
        return result;
    }
    // Another program's save took it out of the destination after our
    // write: the entry is moved all the same (it is out of the source),
    // so the answer is the move's, once it is put back.
    if (putBack(move, placed, level)) {
        // A save can race the put-back as it raced the move: the window
        // counts from this write.
        record.wroteAtNs = RecentMoves::nowNs();
        record.destWrote = EntryWriter::statWritten(move.destPath);
        remember(record);
        return result;
    }
    if (m_writer.store().recentMoves().followed && !record.id.isEmpty() && move.sourcePath != move.destPath) {
        // Owed to the destination: written there as soon as the file
        // settles (MoveFollowUp), which the answer must not deny.
        record.owed = true;
        DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: owed to it until it settles")
                                                      .arg(record.id, QFileInfo(move.destPath).fileName()));
        remember(record);
        return result;
    }
    DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: kept beside the file")
                                                  .arg(record.id, QFileInfo(move.destPath).fileName()));
    LateWriteGuard::keepBeside(QFile::encodeName(QFileInfo(move.destPath).canonicalFilePath()), placed,
                               QStringLiteral("another program replaced the file while entry %1 was moved into it")
                                   .arg(move.originalId));
    throw conflict(move.destPath, QStringLiteral("another program replaced it during the move; the entry was kept beside it"));
}

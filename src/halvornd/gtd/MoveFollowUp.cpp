#include "halvornd/gtd/MoveFollowUp.h"

#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/gtd/EntryInBoth.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/FileSnapshot.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/store/HeldWrites.h"

#include "platform/BoundedFileAccess.h"
#include "platform/LateWriteGuard.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sys/stat.h>

namespace {

QList<int> headingsWithId(const OrgDocument &doc, const QString &id)
{
    QList<int> out;
    for (int h = 0; h < doc.headingCount(); ++h)
        if (doc.propertyValue(h, "ID").value_or(QString()).trimmed() == id)
            out << h;
    return out;
}

// A look at a file whose file system did not answer within the bound: what
// the look found so far stands, but it is no settled look, and the move is
// looked at again (a file that does not answer is neither changed nor
// unchanged).
struct NotAnswering
{
};

// The file's status, waited for at most the bound; nothing when there is
// none (missing, or it cannot be looked at).
std::optional<struct stat> statOf(const QString &path)
{
    const auto looked = BoundedFileAccess::run<std::optional<struct stat>>(
        path, [](const QString &p) -> std::optional<struct stat> {
            struct stat st {};
            if (::stat(QFile::encodeName(p).constData(), &st) != 0)
                return std::nullopt;
            return st;
        });
    if (!looked)
        throw NotAnswering{};
    return *looked;
}

// The same as a fingerprint of its status.
OrgFileFingerprint fingerprintOf(const QString &path)
{
    const auto looked = BoundedFileAccess::run<OrgFileFingerprint>(path, &OrgFileWriter::stat);
    if (!looked)
        throw NotAnswering{};
    return *looked;
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// An entry a move left in both its files: said in the log and listed with
// the kept copies, so that Tarsel tells the user, naming both files.
void reportEntryInBoth(const RecentMoves::Move &move, const QString &why)
{
    EntryInBoth::report(move.id, move.title, move.destPath, move.sourcePath, why);
}

} // namespace

MoveFollowUp::MoveFollowUp(GtdStore &store) : m_store(store), m_writer(store) {}

MoveFollowUp::~MoveFollowUp()
{
    stop();
}

bool MoveFollowUp::changedInRace(const RecentMoves &moves, const RecentMoves::Move &move)
{
    // The inode's change time is set by a write in place and by the rename
    // of a save into place alike, and by nobody on purpose; the modification
    // time is when the text was written, which a rename keeps. A save's text
    // written within the window and renamed into place past it (a slow
    // fsync, an editor's thread kept waiting on a busy machine) is a save
    // that raced the move all the same: the earlier of the two counts.
    // An editor that kept saving since carried the racing save on: the
    // first change a look noticed counts when it is earlier, unless a look
    // found the entry in the file after it (that change left it there).
    const std::optional<struct stat> st = statOf(move.destPath);
    if (!st)
        return false;
    qint64 at = changeTime(*st);
    if (move.destChangedAtNs > 0 && move.destChangedAtNs > move.seenInDestAtNs)
        at = std::min(at, move.destChangedAtNs);
    return at <= move.wroteAtNs + moves.raceWindowMs * 1000000;
}

qint64 MoveFollowUp::changeTime(const struct stat &st)
{
    const qint64 changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    const qint64 written = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return std::min(changed, written);
}

void MoveFollowUp::noteChange(RecentMoves::Move &move, const QString &path, const OrgFileFingerprint &wrote,
                              qint64 &changedAtNs)
{
    // Looked at on every look, whether or not the file can be read whole
    // now: a file another program keeps saving reads settled only later.
    const std::optional<struct stat> looked = statOf(path);
    if (!looked)
        return;
    const struct stat &st = *looked;
    move.lastChangeAtNs = std::max(move.lastChangeAtNs, qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec);
    if (changedAtNs > 0 || !wrote.exists)
        return;
    const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (quint64(st.st_dev) != wrote.device || quint64(st.st_ino) != wrote.inode || qint64(st.st_size) != wrote.size
        || mtime != wrote.mtimeNs)
        changedAtNs = changeTime(st);
}

bool MoveFollowUp::seenPastRace(const RecentMoves &moves, const RecentMoves::Move &move)
{
    return move.seenInDestAtNs > move.wroteAtNs + moves.raceWindowMs * 1000000;
}

std::shared_ptr<const MoveFollowUp::Read> MoveFollowUp::readSettled(const QString &path)
{
    if (const auto read = m_reads.constFind(path); read != m_reads.constEnd())
        return *read;
    std::shared_ptr<Read> settled;
    // Read in one look with nobody writing the file: two reads that agree,
    // with a look for a writer between them, can be the empty moments of two
    // saves in place.
    for (int attempt = 0; attempt < 3 && !settled; ++attempt) {
        try {
            bool whole = false;
            const EntryWriter::FileState now = m_writer.readFileAtOnce(path, &whole);
            if (whole)
                settled = std::make_shared<Read>(Read{now, {}});
        } catch (const RequestError &) {
            m_unreadable.insert(path);
            break;
        }
    }
    if (settled && settled->file.exists) {
        const OrgDocument &doc = settled->file.document;
        for (int h = 0; h < doc.headingCount(); ++h)
            if (const std::optional<QString> id = doc.propertyValue(h, "ID"))
                settled->headingsById[id->trimmed()] << h;
    }
    m_reads.insert(path, settled);
    return settled;
}

bool MoveFollowUp::elsewhere(const RecentMoves::Move &move) const
{
    // The files as last reported by the watcher (an entry cut from one
    // file and pasted into another a moment ago).
    // The model is held for the loop: the range would otherwise belong to
    // a temporary gone before the first file is looked at.
    const auto model = m_store.upToDateModel(-1);
    for (const auto &file : model->files())
        if (file->path != move.destPath && file->path != move.sourcePath && file->document
            && !headingsWithId(*file->document, move.id).isEmpty())
            return true;
    return false;
}

void MoveFollowUp::keepBeside(const RecentMoves::Move &move, const QString &why)
{
    DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: kept beside the file (it %3)")
                                                  .arg(move.id, nameOf(move.destPath), why));
    LateWriteGuard::keepBeside(QFile::encodeName(QFileInfo(move.destPath).canonicalFilePath()), move.placed,
                               QStringLiteral("entry %1 was moved into the file, which %2").arg(move.id, why));
}

MoveFollowUp::Outcome MoveFollowUp::check(RecentMoves::Move &move)
{
    const RecentMoves &moves = m_store.recentMoves();
    // A file whose write waits for its folder: looked at once it ended.
    if (HeldWrites::isHeld(move.destPath) || HeldWrites::isHeld(move.sourcePath))
        throw NotAnswering{};
    noteChange(move, move.destPath, move.destWrote, move.destChangedAtNs);
    noteChange(move, move.sourcePath, move.sourceWrote, move.sourceChangedAtNs);
    if (!move.owed && fingerprintOf(move.destPath).sameStat(move.destSeen)
        && fingerprintOf(move.sourcePath).sameStat(move.sourceSeen)) {
        // Neither changed since the last look: an entry it found in the
        // destination is there still, one it found out of the source too.
        if (move.inDest)
            move.seenInDestAtNs = m_lookedAtNs;
        if (move.outOfSource)
            move.seenOutOfSourceAtNs = m_lookedAtNs;
        move.settledLookAtNs = m_lookedAtNs;
        return Outcome::Watch;
    }
    const std::shared_ptr<const Read> destRead = readSettled(move.destPath);
    const std::shared_ptr<const Read> sourceRead = readSettled(move.sourcePath);
    if (!destRead || !sourceRead) {
        // Caught in the middle of a save: the next look. For an entry owed
        // to the destination, a save going on is a try another program won;
        // a file that cannot be read at all keeps it beside the file in time.
        if (move.owed) {
            if (!m_unreadable.contains(move.destPath) && !m_unreadable.contains(move.sourcePath)) {
                move.owedTriedAtNs = m_lookedAtNs;
            } else if (moves.overdue(move)) {
                keepBeside(move, QStringLiteral("could not be read"));
                return Outcome::Done;
            }
        }
        return Outcome::Watch;
    }
    move.settledLookAtNs = m_lookedAtNs;
    const EntryWriter::FileState *dest = &destRead->file;
    const EntryWriter::FileState *source = &sourceRead->file;
    if (!dest->exists) {
        DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: the file was removed")
                                                      .arg(move.id, nameOf(move.destPath)));
        if (move.owed)
            keepBeside(move, QStringLiteral("was removed"));
        return Outcome::Done; // the file itself went: not ours to make again
    }
    move.destSeen = dest->fingerprint;
    move.sourceSeen = source->fingerprint;
    const QList<int> inDest = destRead->headings(move.id);
    const QList<int> inSource = sourceRead->headings(move.id);
    move.inDest = !inDest.isEmpty();
    if (move.inDest)
        move.seenInDestAtNs = m_lookedAtNs;
    move.outOfSource = inSource.isEmpty();
    if (move.outOfSource)
        move.seenOutOfSourceAtNs = m_lookedAtNs;
    if (move.owed) {
        if (inDest.isEmpty() && inSource.isEmpty())
            return putBack(move, *dest);
        move.owed = false; // found again: looked at as any move
    }
    if (inDest.isEmpty() && inSource.isEmpty()) {
        // Taken out on purpose only after a look past the race window found
        // the entry in the file (the saves that raced halvornd's write were
        // over by then) and by a save whose text was written after that
        // window. However late a look runs, an entry no such look found
        // there was taken out by a racing save.
        if (seenPastRace(moves, move) && !changedInRace(moves, move)) {
            DaemonLog::info(QStringLiteral("store"),
                            QStringLiteral("entry %1, moved into %2, was taken out of it later by another program; left so")
                                .arg(move.id, nameOf(move.destPath)));
            return Outcome::Done;
        }
        if (elsewhere(move)) {
            DaemonLog::debug(QStringLiteral("store"),
                             QStringLiteral("move of entry %1 to %2: the entry is in neither file but in another one")
                                 .arg(move.id, nameOf(move.destPath)));
            return Outcome::Done;
        }
        return putBack(move, *dest);
    }
    if (!inDest.isEmpty() && !inSource.isEmpty()) {
        // A copy back in the source as it was moved came from a save of a
        // read taken before the move, however late the save landed (an
        // editor writing its text slowly on a busy machine): the move is
        // settled. A copy edited there is the user's to sort out.
        if (inSource.size() == 1)
            return takeOutOfSource(move, *source, inSource.first());
        reportEntryInBoth(move, QStringLiteral(" after another program's save"));
        return Outcome::Done;
    }
    return Outcome::Watch;
}

MoveFollowUp::Outcome MoveFollowUp::putBack(RecentMoves::Move &move, const EntryWriter::FileState &dest)
{
    // A program that keeps saving the file from its old read takes the entry
    // out as often as it is put back: past the longest watch, the entry is
    // kept beside the file instead, and the look ends.
    if (RecentMoves::nowNs() - move.movedAtNs > m_store.recentMoves().longestWatchMs * 1000000) {
        keepBeside(move, QStringLiteral("another program kept saving without it"));
        return Outcome::Done;
    }
    const OrgDocument &doc = dest.document;
    const QByteArray target = QFile::encodeName(QFileInfo(move.destPath).canonicalFilePath());
    const QString why = QStringLiteral("another program saved the file from a read taken before entry %1 was moved into it")
                            .arg(move.id);
    int parent = -1;
    if (!move.parentLine.isEmpty()) {
        QList<int> parents;
        for (int h = 0; h < doc.headingCount(); ++h)
            if (move.parentId.isEmpty() ? doc.lineText(doc.heading(h).line) == move.parentLine
                                        : doc.propertyValue(h, "ID").value_or(QString()).trimmed() == move.parentId)
                parents << h;
        if (parents.size() != 1) {
            DaemonLog::debug(QStringLiteral("store"),
                             QStringLiteral("move of entry %1 to %2: kept beside the file (its place there is gone)")
                                 .arg(move.id, nameOf(move.destPath)));
            LateWriteGuard::keepBeside(target, move.placed, why + QStringLiteral(", and its place there is gone"));
            return Outcome::Done;
        }
        parent = parents.first();
    }
    const OrgEditor::InsertPoint point = parent >= 0 ? OrgEditor::InsertPoint{OrgEditor::InsertPoint::LastChild, parent}
                                                     : OrgEditor::InsertPoint{};
    const int line = OrgEditor::insertionLine(doc, point);
    OrgDocument out = doc.applied(OrgEditor().insertSubtree(doc, point, OrgEditor::relevel(move.placed, OrgEditor::levelAt(doc, point))));
    for (int h = 0; h < out.headingCount(); ++h)
        if (out.heading(h).line == line) {
            EntryEditor placed(out, h);
            placed.updateParentCookies();
            out = placed.document();
            break;
        }
    m_reads.remove(dest.path);
    try {
        m_writer.write(dest.path, dest.fingerprint, out.bytes());
    } catch (const FileChanged &) {
        // Saved again meanwhile, from the same stale read: the entry is owed
        // to the destination from now on, so the next look puts it back
        // without judging the newer save again (whose time may be past the
        // race window by then, though it only carries the racing save on).
        move.owed = true;
        move.owedTriedAtNs = RecentMoves::nowNs();
        return Outcome::Watch;
    } catch (const RequestError &e) {
        DaemonLog::debug(QStringLiteral("store"), QStringLiteral("move of entry %1 to %2: kept beside the file (%3)")
                                                      .arg(move.id, nameOf(move.destPath), e.message()));
        LateWriteGuard::keepBeside(target, move.placed, why + QStringLiteral(" (%1)").arg(e.message()));
        return Outcome::Done;
    }
    DaemonLog::warn(QStringLiteral("store"), why + QStringLiteral(", without the entry; the entry was put back"));
    move.destWrote = EntryWriter::statWritten(dest.path);
    move.destChangedAtNs = 0;
    move.owed = false;
    move.wroteAtNs = RecentMoves::nowNs();
    move.seenInDestAtNs = 0;
    return Outcome::Watch;
}

MoveFollowUp::Outcome MoveFollowUp::takeOutOfSource(RecentMoves::Move &move, const EntryWriter::FileState &source,
                                                   int heading)
{
    const OrgDocument &doc = source.document;
    const QByteArrayView copy = doc.view(doc.subtreeRange(heading));
    // The entry as it was moved; lines another program added at its end
    // (no heading among them) stay in the file.
    const QByteArrayView added = copy.startsWith(move.copied) ? copy.sliced(move.copied.size()) : QByteArrayView();
    if (!copy.startsWith(move.copied) || added.startsWith('*') || added.toByteArray().contains("\n*")) {
        reportEntryInBoth(move, QStringLiteral(": the copy in %1 was edited").arg(nameOf(move.sourcePath)));
        return Outcome::Done;
    }
    OrgEdit cut;
    cut.add(doc.lineStart(doc.heading(heading).line), move.copied.size(), QByteArray());
    OrgDocument out = doc.applied(cut);
    if (const int parent = doc.heading(heading).parent; parent >= 0) {
        EntryEditor ed(out, parent); // the parent precedes the entry: same index
        ed.updateCookies();
        out = ed.document();
    }
    m_reads.remove(source.path);
    try {
        m_writer.write(source.path, source.fingerprint, out.bytes());
    } catch (const FileChanged &) {
        return Outcome::Watch;
    } catch (const RequestError &e) {
        reportEntryInBoth(move, QStringLiteral(": %1").arg(e.message()));
        return Outcome::Done;
    }
    DaemonLog::warn(QStringLiteral("store"),
                    QStringLiteral("another program saved %1 from a read taken before entry %2 was moved out of it, with the "
                                   "entry; it was taken out again (it is in %3)")
                        .arg(nameOf(move.sourcePath), move.id, nameOf(move.destPath)));
    move.sourceWrote = EntryWriter::statWritten(source.path);
    move.sourceChangedAtNs = 0;
    move.seenOutOfSourceAtNs = 0;
    move.wroteAtNs = RecentMoves::nowNs();
    move.seenInDestAtNs = 0;
    return Outcome::Watch;
}

void MoveFollowUp::checkNow()
{
    m_reads.clear();
    m_unreadable.clear();
    m_lookedAtNs = RecentMoves::nowNs();
    RecentMoves &moves = m_store.recentMoves();
    for (RecentMoves::Move move : moves.live()) {
        const qint64 settledBefore = move.settledLookAtNs;
        Outcome outcome = Outcome::Watch;
        try {
            outcome = check(move);
        } catch (const NotAnswering &) {
            move.settledLookAtNs = settledBefore;
        }
        if (outcome == Outcome::Done) {
            DaemonLog::debug(QStringLiteral("store"), QStringLiteral("look at the move of entry %1 to %2 ended")
                                                          .arg(move.id, nameOf(move.destPath)));
            moves.finish(move.serial);
        } else
            moves.update(move);
    }
    m_reads.clear();
}

void MoveFollowUp::start(std::mutex &writerLock)
{
    m_store.recentMoves().onAdded = [this] { poke(); };
    m_store.recentMoves().followed = true;
    m_thread = std::thread([this, &writerLock] { run(writerLock); });
}

void MoveFollowUp::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    m_thread.join();
    RecentMoves &moves = m_store.recentMoves();
    moves.onAdded = nullptr;
    moves.followed = false;
    // Requests are no longer served: what a move still owes is kept beside
    // the destination rather than lost with the process.
    for (const RecentMoves::Move &move : moves.live())
        if (move.owed) {
            keepBeside(move, QStringLiteral("another program kept saving until halvornd stopped"));
            moves.finish(move.serial);
        }
}

void MoveFollowUp::poke()
{
    {
        std::lock_guard lock(m_mutex);
        m_poked = true;
    }
    m_wake.notify_all();
}

void MoveFollowUp::run(std::mutex &writerLock)
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_store.recentMoves().isEmpty())
            m_wake.wait(lock, [this] { return m_stop || m_poked; });
        else
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop || m_poked; });
        if (m_stop)
            break;
        m_poked = false;
        lock.unlock();
        {
            std::lock_guard writing(writerLock);
            const HeldWrites::Holding holding(writerLock);
            checkNow();
        }
        lock.lock();
    }
}

#include "halvornd/store/EntryWriter.h"

#include "halvornd/org/OrgSetupFile.h"

#include "halvornd/org/OrgIds.h"
#include "halvornd/org/OrgKeywords.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/RequestError.h"
#include "platform/BoundedFileAccess.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/store/HeldWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

namespace {

// halvornd's own write of a file, marked in the store while it runs
// (GtdStore::beginOwnWrite); ended by the store taking the new bytes, or
// here when none were written.
class EntryWriterOwnWrite
{
public:
    EntryWriterOwnWrite(GtdStore &store, const QString &path) : m_store(store), m_path(path)
    {
        m_store.beginOwnWrite(m_path);
    }
    ~EntryWriterOwnWrite() { m_store.endOwnWrite(m_path); }
    EntryWriterOwnWrite(const EntryWriterOwnWrite &) = delete;
    EntryWriterOwnWrite &operator=(const EntryWriterOwnWrite &) = delete;

private:
    GtdStore &m_store;
    const QString m_path;
};

// The error of a change whose file did not answer within the bound.
RequestError notAnswering(const QString &path)
{
    return RequestError::io(QStringLiteral("Cannot read %1: %2").arg(path, BoundedFileAccess::notAnsweringReason()));
}

// What `look` found of the file, waited for at most the bound.
template <class R>
R answeredOrThrow(const QString &path, std::function<R(const QString &)> look)
{
    std::optional<R> answer = BoundedFileAccess::run<R>(path, std::move(look));
    if (!answer)
        throw notAnswering(path);
    return std::move(*answer);
}

// How many headings org text holds (lines starting with '*').
qsizetype entryWriterHeadings(const QByteArray &text)
{
    qsizetype n = text.startsWith('*') ? 1 : 0;
    for (qsizetype at = text.indexOf("\n*"); at >= 0; at = text.indexOf("\n*", at + 2))
        ++n;
    return n;
}

} // namespace

EntryWriter::FileState EntryWriter::readFile(const QString &path) const
{
    return stateOf(path, answeredOrThrow<OrgFileWriter::ReadResult>(path, &OrgFileWriter::read));
}

OrgFileFingerprint EntryWriter::statFile(const QString &path)
{
    return answeredOrThrow<OrgFileFingerprint>(path, &OrgFileWriter::stat);
}

OrgFileFingerprint EntryWriter::statWritten(const QString &path)
{
    return BoundedFileAccess::run<OrgFileFingerprint>(path, &OrgFileWriter::stat).value_or(OrgFileFingerprint());
}

EntryWriter::FileState EntryWriter::readFileAtOnce(const QString &path, bool *settled) const
{
    const auto [read, wasSettled] = answeredOrThrow<std::pair<OrgFileWriter::ReadResult, bool>>(path, [](const QString &p) {
        bool s = false;
        OrgFileWriter::ReadResult r = OrgFileWriter::readAtOnce(p, &s);
        return std::make_pair(std::move(r), s);
    });
    *settled = wasSettled;
    return stateOf(path, read);
}

EntryWriter::FileState EntryWriter::stateOf(const QString &path, const OrgFileWriter::ReadResult &read) const
{
    FileState state;
    state.path = path;
    if (!read.ok)
        throw RequestError::io(QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), read.error));
    state.exists = read.fingerprint.exists;
    state.fingerprint = read.fingerprint;
    const GtdSettings &s = m_store.settings();
    QString setupNotAnswering;
    const OrgKeywords keywords =
        OrgSetupFile::keywordsFor(path, read.bytes, OrgKeywords(s.todoKeywords, s.doneKeywords), nullptr, &setupNotAnswering);
    // Without the keywords of its setup file the file would be misread.
    if (!setupNotAnswering.isEmpty())
        throw notAnswering(setupNotAnswering);
    state.document = OrgDocument(read.bytes, keywords);
    return state;
}

EntryWriter::Target EntryWriter::locate(const QString &taskId)
{
    if (taskId.isEmpty())
        throw RequestError::notFound(QStringLiteral("Task not found: "));
    // An entry whose change waits for a folder that does not answer is
    // changed by nobody else until it ends.
    HeldWrites::refuseIfEntryHeld(taskId);
    // The file that changed while we looked: an entry missing from it may be
    // one that is being saved right now, which is a conflict (try again),
    // not a missing entry.
    QString changedPath;
    for (int pass = 0; pass < 3; ++pass) {
        auto model = m_store.upToDateModel();
        const auto ref = model->find(taskId);
        if (!ref) {
            // Not in the files as last read. A file saved in place may have
            // been read between its truncation and its new bytes: take what
            // it holds now and look again. While someone is still writing it
            // the answer is a conflict (try again), not a missing entry.
            const QString inFlux = fileInFlux(*model);
            if (inFlux.isEmpty())
                break;
            changedPath = inFlux;
            m_store.reloadFile(inFlux);
            continue;
        }
        const FileSnapshot &snap = model->file(ref->file);
        HeldWrites::refuseIfHeld(snap.path);
        HeldWrites::noteEntry(taskId);
        // What the file holds now, compared as it is read with the bytes
        // the entry was found in: they are read whole only when they differ.
        // A file that does not answer is an error naming it, not a missing entry.
        const OrgFileWriter::ReadResult now = answeredOrThrow<OrgFileWriter::ReadResult>(
            snap.path, [bytes = snap.document ? snap.document->bytes() : QByteArray(),
                        sha = snap.document ? snap.fingerprint.sha256 : QByteArray()](const QString &p) {
                return sha.isEmpty() ? OrgFileWriter::fingerprintOf(p) : OrgFileWriter::fingerprintAgainst(p, bytes, sha);
            });
        // A file that cannot be read now (descriptors run short, an I/O
        // error) is not a missing entry either: the change cannot be made.
        if (!now.ok)
            throw RequestError::io(QStringLiteral("Cannot read %1: %2")
                                       .arg(QFileInfo(snap.path).fileName(), now.error.section(QStringLiteral(": "), -1)));
        if (!now.fingerprint.exists) {
            changedPath = snap.path;
            m_store.reloadFile(snap.path);
            continue;
        }
        if (now.fingerprint.sha256 != snap.fingerprint.sha256) {
            // Someone else changed the file: take their text and look again.
            changedPath = snap.path;
            const auto read = answeredOrThrow<OrgFileWriter::ReadResult>(snap.path, &OrgFileWriter::read);
            if (read.ok && read.fingerprint.exists)
                // Parsed with its setup files' keywords (an error naming one
                // that does not answer), and taken as parsed.
                m_store.fileWritten(snap.path, read.bytes, read.fingerprint,
                                    std::make_shared<const OrgDocument>(stateOf(snap.path, read).document));
            else
                m_store.reloadFile(snap.path);
            continue;
        }
        Target t;
        t.model = model;
        t.ref = *ref;
        t.taskId = taskId;
        t.path = snap.path;
        t.document = *snap.document;
        t.fingerprint = now.fingerprint;
        t.entry = model->entry(*ref);
        t.heading = t.entry.heading;
        return t;
    }
    if (!changedPath.isEmpty())
        throw FileChanged(changedPath);
    // A file never read because its folder does not answer may hold it.
    if (const QString unread = m_store.unreadNotAnswering(); !unread.isEmpty())
        throw RequestError::io(QStringLiteral("Task %1 is not in the files read; %2 may hold it but cannot be read: %3")
                                   .arg(taskId, QFileInfo(unread).fileName(), BoundedFileAccess::notAnsweringReason()));
    throw RequestError::notFound(QStringLiteral("Task not found: %1").arg(taskId));
}

void EntryWriter::notFoundUnlessChanging(const GtdModel &model, const QString &message)
{
    const QString inFlux = fileInFlux(model);
    if (!inFlux.isEmpty()) {
        m_store.reloadFile(inFlux);
        throw FileChanged(inFlux);
    }
    throw RequestError::notFound(message);
}

void EntryWriter::throwIfChanging(const QString &path, const QByteArray &read) const
{
    if (!OrgFileWriter::holds(path, read))
        throw FileChanged(path);
}

QString EntryWriter::fileInFlux(const GtdModel &model)
{
    // Each look is waited for at most the bound; a file that does not
    // answer is not in flux (it is kept as last read).
    QStringList paths;
    QHash<QString, OrgFileFingerprint> read;
    for (const auto &snap : model.files()) {
        paths << snap->path;
        read.insert(snap->path, snap->fingerprint);
    }
    // Cheap first: a file whose size or time moved since it was read.
    const auto stats = BoundedFileAccess::runEach<bool>(paths, [read](const QString &p) {
        return OrgFileWriter::stat(p).sameStat(read.value(p));
    });
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (stats.at(size_t(i)) == false)
            return paths.at(i);
    // A file read in the middle of a save can carry the fingerprint of one
    // version and the bytes of another, or be read empty while a program
    // rewrites it in place, and then look unchanged: each file is looked at
    // whole, once. Only a missing entry pays for it.
    const auto unchanged = BoundedFileAccess::runEach<bool>(paths, [read](const QString &p) {
        return OrgFileWriter::unchangedSince(p, read.value(p));
    });
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (unchanged.at(size_t(i)) == false)
            return paths.at(i);
    return {};
}

QString EntryWriter::idToMaterialise(const Target &target)
{
    if (target.entry.fileId.isEmpty())
        return target.entry.derivedId;
    if (target.taskId != target.entry.fileId)
        return OrgIds::newUuid(); // a copied heading: give it an id of its own
    return {};
}

void EntryWriter::checkEditorLock(const QString &path) const
{
    // Editors mark a file with unsaved changes by a `.#<name>` entry beside
    // it (often a dangling symbolic link, hence lstat).
    const QFileInfo file(path);
    const QString lock = file.absolutePath() + QStringLiteral("/.#") + file.fileName();
    // Looked for on a helper, at most the bound: a folder that does not
    // answer is an error naming the file, as its read would be.
    const bool locked = answeredOrThrow<bool>(path, [lock](const QString &) {
        struct stat st {};
        return ::lstat(QFile::encodeName(lock).constData(), &st) == 0;
    });
    if (!locked)
        return;
    if (m_store.settings().respectEditorLocks)
        throw RequestError(QStringLiteral("conflict"), QStringLiteral("file is being edited"));
    DaemonLog::warn(QStringLiteral("write"),
                    QStringLiteral("%1 is open with unsaved changes in an editor; writing anyway").arg(file.fileName()));
}

void EntryWriter::refuseOutsideRoots(const QString &path) const
{
    // Where the write would land: the file (or, for a new one, its nearest
    // existing folder) with every symbolic link followed. Each path is
    // looked at on a helper, at most the bound: a folder that does not
    // answer is an error naming the file, and a root on a network folder
    // that stopped answering holds no write to the other roots.
    const QString resolved = answeredOrThrow<QString>(path, [](const QString &p) {
        QString existing = QDir::cleanPath(QFileInfo(p).absoluteFilePath());
        while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QLatin1String("/"))
            existing = QFileInfo(existing).absolutePath();
        return QFileInfo(existing).canonicalFilePath();
    });
    bool unanswered = false;
    for (const Workspace &w : m_store.settings().workspaces) {
        const QString keyed = w.root.endsWith(QLatin1Char('/')) ? w.root : w.root + QLatin1Char('/');
        const std::optional<QString> root = BoundedFileAccess::run<QString>(
            keyed, [root = w.root](const QString &) { return QFileInfo(root).canonicalFilePath(); });
        if (!root) {
            unanswered = true;
            continue;
        }
        if (!root->isEmpty() && !resolved.isEmpty() && (resolved == *root || resolved.startsWith(*root + QLatin1Char('/'))))
            return;
    }
    // It may lie in the root that did not answer.
    if (unanswered)
        throw notAnswering(path);
    throw RequestError::invalid(QStringLiteral("%1 is outside the GTD folder (a symbolic link leads there): "
                                               "it is read, never written")
                                    .arg(QFileInfo(path).fileName()));
}

void EntryWriter::write(const QString &path, const OrgFileFingerprint &expected, const QByteArray &bytes)
{
    replace(path, expected, bytes, nullptr);
}

void EntryWriter::write(const QString &path, const OrgFileFingerprint &expected, const OrgDocument &document)
{
    replace(path, expected, document.bytes(), std::make_shared<const OrgDocument>(document));
}

void EntryWriter::replace(const QString &path, const OrgFileFingerprint &expected, const QByteArray &bytes,
                          std::shared_ptr<const OrgDocument> parsed)
{
    HeldWrites::refuseIfHeld(path);
    refuseOutsideRoots(path);
    checkEditorLock(path);
    // No refresh of the store looks at the file between the replace and the
    // store taking the new bytes: one that did would find it changed and
    // read and parse it whole again (a watcher's report of this very write
    // comes in while it is made). Refreshes, and the reads behind them, go
    // on meanwhile: the write may wait seconds for another writer's lock,
    // and it syncs the file and its folder.
    const EntryWriterOwnWrite writing(m_store, path);
    // A file a recent move wrote: what this write replaces tells whether it
    // takes the moved entry out on purpose.
    RecentMoves &moves = m_store.recentMoves();
    const bool followed = moves.concerns(path);
    QByteArray before;
    OrgFileFingerprint written;
    QString error;
    // The bytes the change was computed on are the store's copy of the file
    // whenever their digests agree: the file is then compared with them as
    // it is read instead of being read whole and hashed once more.
    const QByteArray basedOn = m_store.bytesOf(path, expected);
    // A write its folder holds that takes entries out of the file (a move
    // out of it, whose destination is written already) shows the file as it
    // will be meanwhile, so that the entry is listed once, where it went.
    // Any other held write shows the file as it is until it ends.
    bool shownAhead = false;
    const OrgFileWriter::Result result = HeldWrites::run<OrgFileWriter::Result>(
        path,
        [&] {
            if (followed)
                before = OrgFileWriter::read(path).bytes;
            return basedOn.isNull() ? OrgFileWriter::write(path, expected, bytes, &written, &error)
                                    : OrgFileWriter::writeOver(path, expected, basedOn, bytes, &written, &error);
        },
        [&] {
            if (basedOn.isNull() || entryWriterHeadings(bytes) >= entryWriterHeadings(basedOn))
                return;
            OrgFileFingerprint ahead = expected;
            ahead.exists = true;
            ahead.size = bytes.size();
            ahead.sha256 = OrgFileWriter::hash(bytes);
            std::lock_guard lock(m_store.mutex());
            m_store.fileWritten(path, bytes, ahead, parsed);
            m_store.beginOwnWrite(path);
            shownAhead = true;
        });
    // Not written after all: the store reads the file as it is.
    const auto takeBackAhead = [&] {
        if (!shownAhead)
            return;
        m_store.endOwnWrite(path);
        m_store.reloadFile(path);
    };
    switch (result) {
    case OrgFileWriter::Result::Written:
        if (followed)
            moves.wrote(path, before, bytes, written);
        if (afterReplaced)
            afterReplaced();
        m_store.fileWritten(path, bytes, written, std::move(parsed));
        return;
    case OrgFileWriter::Result::Unchanged:
        takeBackAhead();
        return;
    case OrgFileWriter::Result::Changed:
        takeBackAhead();
        throw FileChanged(path);
    case OrgFileWriter::Result::Exists:
    case OrgFileWriter::Result::Failed:
        takeBackAhead();
        break;
    }
    throw RequestError::io(QStringLiteral("Cannot write %1: %2").arg(QFileInfo(path).fileName(), error));
}

void EntryWriter::writeState(const FileState &state, const QByteArray &bytes)
{
    if (state.exists) {
        write(state.path, state.fingerprint, bytes);
        return;
    }
    HeldWrites::refuseIfHeld(state.path);
    refuseOutsideRoots(state.path);
    const EntryWriterOwnWrite writing(m_store, state.path);
    OrgFileFingerprint written;
    QString error;
    const auto created = HeldWrites::run<OrgFileWriter::Result>(state.path, [&] {
        QDir().mkpath(QFileInfo(state.path).absolutePath());
        return OrgFileWriter::create(state.path, bytes, &written, &error);
    });
    switch (created) {
    case OrgFileWriter::Result::Written:
        m_store.fileWritten(state.path, bytes, written);
        return;
    case OrgFileWriter::Result::Exists:
        throw FileChanged(state.path); // appeared meanwhile: start again against it
    default:
        break;
    }
    throw RequestError::io(QStringLiteral("Cannot write %1: %2").arg(QFileInfo(state.path).fileName(), error));
}

void EntryWriter::throwConflict(const QString &path) const
{
    throw RequestError(QStringLiteral("conflict"),
                       QStringLiteral("File changed on disk during update: %1").arg(QFileInfo(path).fileName()));
}

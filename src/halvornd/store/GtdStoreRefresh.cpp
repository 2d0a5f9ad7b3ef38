// GtdStore's freshness work: the paths the watcher reported, read again
// before the next request, and the stat sweep that catches what the watcher
// missed; files served but not indexed are only told as changed.
#include "halvornd/store/GtdStore.h"

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgFileWriter.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/store/ShutdownFlag.h"
#include "platform/BoundedFileAccess.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

namespace {

// Whether the file holds the document's bytes; a file that does not answer
// is taken to (it is kept as last read).
bool sameBytes(const QString &path, const OrgDocument &document)
{
    const auto read = BoundedFileAccess::run<OrgFileWriter::ReadResult>(path, &OrgFileWriter::read);
    return !read || read->bytes == document.bytes();
}

// Whether a setup file the snapshot's keywords came from changed since it
// was read; one that does not answer is taken as unchanged (the file is kept
// as last read).
bool setupChanged(const FileSnapshot &snap)
{
    return std::any_of(snap.setupFiles.begin(), snap.setupFiles.end(), [](const auto &setup) {
        const auto now = BoundedFileAccess::run<OrgFileFingerprint>(setup.first, &OrgFileWriter::stat);
        return now && !setup.second.sameStat(*now);
    });
}

} // namespace

void GtdStore::markDirty(const QString &path)
{
    std::lock_guard lock(m_dirtyMutex);
    m_dirty.insert(path);
}

bool GtdStore::hasDirty() const
{
    std::lock_guard lock(m_dirtyMutex);
    return !m_dirty.isEmpty() || m_dirtyTaken > 0;
}

struct GtdStore::TakenReports
{
    explicit TakenReports(GtdStore *owner) : store(owner) {}
    TakenReports(const TakenReports &) = delete;
    GtdStore *store;
    ~TakenReports()
    {
        std::lock_guard lock(store->m_dirtyMutex);
        --store->m_dirtyTaken;
    }
};

GtdStore::TakenReports GtdStore::takeReports(QSet<QString> *into)
{
    std::lock_guard lock(m_dirtyMutex);
    if (into)
        into->swap(m_dirty);
    m_dirty.clear();
    ++m_dirtyTaken;
    return TakenReports{this};
}

std::shared_ptr<const GtdModel> GtdStore::upToDateModel(int sweepAfterMs)
{
    if (collectReports)
        collectReports();
    const bool sweepDue = sweepAfterMs >= 0 && m_sinceSweep.elapsed() > sweepAfterMs;
    if (!sweepDue && !hasDirty())
        return model();
    std::lock_guard lock(m_mutex);
    if (sweepAfterMs >= 0 && m_sinceSweep.elapsed() > sweepAfterMs)
        sweepLocked();
    else
        processDirtyLocked();
    return model();
}

void GtdStore::processDirtyLocked()
{
    QSet<QString> dirty;
    const TakenReports taken = takeReports(&dirty);
    // A file halvornd is writing right now is looked at once the write is over.
    dirty.removeIf([this](const QString &path) { return m_ownWrites.skip(path, OwnWrites::Skipped::Report); });
    if (dirty.isEmpty())
        return;
    announceChange(takeUnindexedChangesLocked(dirty));
    // A folder event (created, moved) is handled by a sweep of everything,
    // and so is a change to a setup file, which re-reads the files using it.
    QSet<QString> setupFiles;
    for (const auto &[path, snap] : m_files.asKeyValueRange())
        for (const auto &setup : snap->setupFiles)
            setupFiles.insert(setup.first);
    for (const QString &p : std::as_const(dirty)) {
        if (!p.endsWith(QLatin1String(".org")) || setupFiles.contains(p)) {
            sweepLocked();
            return;
        }
    }
    QStringList changed;
    for (const QString &path : std::as_const(dirty)) {
        QString rel;
        const int wi = workspaceOf(path, &rel);
        const auto old = m_files.value(path);
        if (wi < 0 || !isIndexedPath(rel)) {
            continue;
        }
        const auto stat = BoundedFileAccess::run<OrgFileFingerprint>(path, &OrgFileWriter::stat);
        if (!stat)
            continue; // not answering: kept as last read
        const OrgFileFingerprint &st = *stat;
        // A reported file whose size and time did not move may still have
        // changed: two saves of the same size within one tick of the
        // file-system clock. Its bytes tell (our own writes come back here).
        if (old && st.exists && old->fingerprint.sameStat(st) && (!old->document || sameBytes(path, *old->document)))
            continue;
        const Loaded loaded = st.exists ? loadFile(Found{path, rel, wi, st.size}, old.get()) : Loaded{};
        auto snap = st.exists ? noteLoaded(path, loaded, old.get()) : nullptr;
        if (loaded.unanswered || !loaded.error.isEmpty())
            continue; // kept as last read until it can be read again
        if (!st.exists)
            m_unreadable.remove(path);
        if (snap)
            m_files.insert(path, snap);
        else if (old)
            m_files.remove(path);
        else
            continue;
        changed << path;
    }
    if (changed.isEmpty())
        return;
    rebuildModelLocked(changed);
    if (onChanged)
        onChanged(changed, false);
}

void GtdStore::sweepLocked()
{
    // The reports are answered by the sweep, but for a file halvornd is
    // writing right now, which is looked at once the write is over.
    QSet<QString> reported;
    const TakenReports taken = takeReports(&reported);
    for (const QString &path : std::as_const(reported))
        m_ownWrites.skip(path, OwnWrites::Skipped::Report);
    QElapsedTimer took;
    took.start();
    qsizetype listed = 0;
    qsizetype folders = 0;
    const QList<Found> found = m_walks.enumerate(m_settings, false, &listed, &folders);
    if (ShutdownFlag::isRaised())
        return;
    QStringList changed;
    QSet<QString> present;
    // The stats, all at once and each waited for at most the bound.
    QStringList toStat;
    for (const Found &f : found)
        if (!m_ownWrites.skip(f.path, OwnWrites::Skipped::Sweep) && (f.size < 0 || m_files.contains(f.path)))
            toStat << f.path;
    const auto stats = BoundedFileAccess::runEach<OrgFileFingerprint>(toStat, &OrgFileWriter::stat);
    qsizetype statted = 0;
    for (Found f : found) {
        if (m_ownWrites.skip(f.path, OwnWrites::Skipped::Sweep)) {
            present.insert(f.path); // kept as the store holds it until halvornd's write of it is over
            continue;
        }
        const auto old = m_files.value(f.path);
        if (old || f.size < 0) {
            const std::optional<OrgFileFingerprint> &stat = stats.at(size_t(statted++));
            if (!stat) {
                present.insert(f.path); // not answering: kept as last read
                continue;
            }
            const OrgFileFingerprint &st = *stat;
            if (!st.exists)
                continue; // a linked file whose target went away
            present.insert(f.path);
            // A file kept as last read because its read failed is read
            // again though its stat did not move: it may have changed
            // before the failed read (a rescan while short of descriptors,
            // an edit that kept its size and time).
            if (old && old->fingerprint.sameStat(st) && !setupChanged(*old) && !m_unreadable.contains(f.path))
                continue;
            f.size = st.size;
        } else {
            present.insert(f.path);
        }
        auto snap = noteLoaded(f.path, loadFile(f, old.get()), old.get());
        if (!snap)
            continue;
        m_files.insert(f.path, snap);
        changed << f.path;
    }
    for (auto it = m_unreadable.begin(); it != m_unreadable.end();)
        it = present.contains(it.key()) ? std::next(it) : m_unreadable.erase(it);
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (!present.contains(it.key())) {
            changed << it.key();
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    m_sinceSweep.restart();
    if (!changed.isEmpty()) {
        rebuildModelLocked(changed);
        if (onChanged)
            onChanged(changed, false);
    }
    // Every sweep, also one that listed nothing: the log shows they go on.
    DaemonLog::debug(QStringLiteral("store"), QStringLiteral("sweep listed %1 of %2 folders in %3 ms")
                                                  .arg(listed)
                                                  .arg(folders)
                                                  .arg(took.elapsed()));
}

QStringList GtdStore::takeUnindexedChangesLocked(const QSet<QString> &paths)
{
    QStringList changed;
    for (const QString &path : paths) {
        QString rel;
        if (workspaceOf(path, &rel) >= 0 && !isIndexedPath(rel) && unindexedChangedLocked(path))
            changed << path;
    }
    return changed;
}

bool GtdStore::unindexedChangedLocked(const QString &path, const std::optional<OrgFileFingerprint> &written)
{
    if (!path.endsWith(QLatin1String(".org")))
        return false;
    const std::optional<OrgFileFingerprint> answered =
        written ? written : BoundedFileAccess::run<OrgFileFingerprint>(path, &OrgFileWriter::stat);
    if (!answered) {
        // Not answering: looked at again with a later request (at once
        // while its folder counts as not answering), so the change is told
        // once it answers.
        markDirty(path);
        return false;
    }
    const OrgFileFingerprint &now = *answered;
    const auto seen = m_unindexed.constFind(path);
    if (seen != m_unindexed.constEnd() && seen->sameStat(now))
        return false;
    if (now.exists)
        m_unindexed.insert(path, now);
    else
        m_unindexed.remove(path);
    return true;
}

void GtdStore::announceChange(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    {
        std::lock_guard lock(m_modelMutex);
        ++m_generation;
    }
    if (onChanged)
        onChanged(paths, false);
}

void GtdStore::reloadFile(const QString &path)
{
    markDirty(path);
    std::lock_guard lock(m_mutex);
    processDirtyLocked();
}

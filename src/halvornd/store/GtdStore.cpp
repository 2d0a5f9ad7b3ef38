#include "halvornd/store/GtdStore.h"

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgFileWriter.h"
#include "halvornd/server/DaemonLog.h"
#include "platform/BoundedFileAccess.h"
#include "halvornd/store/FileLoader.h"
#include "halvornd/store/ShutdownFlag.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

// The scan's files in runs of consecutive indices [first, end): at most 16
// files or 4 MiB each, so that a run's bytes wait in memory only briefly,
// and short enough that a tree of a few files still keeps each of the
// pool's `threads` busy (21 files went in runs of 16 and 5, on two threads).
std::vector<std::pair<qsizetype, qsizetype>> scanRuns(const QList<OrgFileWalks::Found> &found, int threads)
{
    const qsizetype longest = std::clamp<qsizetype>((found.size() + std::max(threads, 1) - 1) / std::max(threads, 1), 1, 16);
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    qint64 bytes = 0;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (runs.empty() || runs.back().second - runs.back().first >= longest || bytes >= 4 * 1024 * 1024) {
            runs.emplace_back(i, i);
            bytes = 0;
        }
        ++runs.back().second;
        bytes += std::max<qint64>(found.at(i).size, 0);
    }
    return runs;
}

QDateTime modifiedOf(const OrgFileFingerprint &fp)
{
    return QDateTime::fromMSecsSinceEpoch(fp.mtimeNs / 1000000, Qt::UTC);
}

} // namespace

GtdStore::GtdStore(GtdSettings settings)
    : m_settings(std::move(settings))
    , m_startedAtMs(QDateTime::currentMSecsSinceEpoch())
{
    m_model = std::make_shared<GtdModel>(m_settings, QList<std::shared_ptr<const FileSnapshot>>());
    m_sinceSweep.start();
    OrgEditor::setDefaultIndent(OrgEditor::indentFromName(m_settings.propertyIndent));
    // A file that does not answer is named in the log; a stop ends every wait for one.
    BoundedFileAccess::setLog([](bool warning, const QString &message) {
        DaemonLog::write(warning ? DaemonLog::Level::Warn : DaemonLog::Level::Info, QStringLiteral("store"), message);
    });
    BoundedFileAccess::setStopping(&ShutdownFlag::isRaised);
}

void GtdStore::setSettings(GtdSettings settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = std::move(settings);
    ++m_settingsGeneration;
    OrgEditor::setDefaultIndent(OrgEditor::indentFromName(m_settings.propertyIndent));
}

bool GtdStore::isIndexedPath(const QString &rel)
{
    if (!rel.endsWith(QLatin1String(".org")))
        return false;
    const QStringList parts = rel.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        if (FolderWalk::isSkippedName(p))
            return false;
        if (i + 1 < parts.size() && p == QLatin1String("Archive"))
            return false;
    }
    if (parts.first() == QLatin1String("Checklists"))
        return false;
    const QString &name = parts.last();
    return name != QLatin1String("Archive.org") && name != QLatin1String("ArchiveDeleted.org")
        && !(parts.size() == 1 && name == QLatin1String("References.org"));
}

int GtdStore::workspaceOf(const QString &path, QString *relPath) const
{
    for (int i = 0; i < m_settings.workspaces.size(); ++i) {
        const QString &root = m_settings.workspaces.at(i).root;
        if (path.startsWith(root + QLatin1Char('/'))) {
            if (relPath)
                *relPath = path.mid(root.size() + 1);
            return i;
        }
    }
    return -1;
}

int GtdStore::removeStaleTemporaries() const
{
    return OrgFileWalks::removeStaleTemporaries(m_settings);
}

GtdStore::Loaded GtdStore::loadFile(const Found &found, const FileSnapshot *previous) const
{
    if (found.size > maxFileBytes)
        return {nullptr, QStringLiteral("larger than 64 MiB")};
    return loadRead(found, BoundedFileAccess::run<OrgFileWriter::ReadResult>(found.path, &OrgFileWriter::read), previous);
}

GtdStore::Loaded GtdStore::loadRead(const Found &found, const std::optional<OrgFileWriter::ReadResult> &answered,
                                    const FileSnapshot *previous) const
{
    if (found.size > maxFileBytes)
        return {nullptr, QStringLiteral("larger than 64 MiB")};
    if (!answered)
        return {nullptr, BoundedFileAccess::notAnsweringReason(), true};
    const OrgFileWriter::ReadResult &read = *answered;
    if (!read.ok)
        return {nullptr, read.error.section(QStringLiteral(": "), -1)};
    if (!read.fingerprint.exists)
        return {};
    FileLoader::Source src;
    src.path = found.path;
    src.relPath = found.relPath;
    src.workspace = found.workspace;
    src.bytes = read.bytes;
    src.fingerprint = read.fingerprint;
    src.modified = modifiedOf(read.fingerprint);
    std::shared_ptr<FileSnapshot> snapshot = FileLoader::load(src, m_settings, previous);
    // Parsed without the keywords of a setup file that did not answer: kept
    // as last read, as when the file itself does not answer.
    if (!snapshot->setupNotAnswering.isEmpty())
        return {nullptr,
                QStringLiteral("its setup file %1 is %2").arg(snapshot->setupNotAnswering, BoundedFileAccess::notAnsweringReason()),
                true};
    return {std::move(snapshot), {}};
}

std::shared_ptr<const FileSnapshot> GtdStore::noteLoaded(const QString &path, const Loaded &loaded, const FileSnapshot *old)
{
    if (!loaded.error.isEmpty()) {
        auto it = m_unreadable.find(path);
        if (it == m_unreadable.end() || *it != loaded.error) {
            DaemonLog::warn(QStringLiteral("store"), QStringLiteral("cannot read %1: %2").arg(path, loaded.error));
            m_unreadable.insert(path, loaded.error);
        }
        return nullptr;
    }
    m_unreadable.remove(path);
    if (loaded.snapshot && (!old || old->warnings != loaded.snapshot->warnings))
        for (const QString &warning : loaded.snapshot->warnings)
            DaemonLog::warn(QStringLiteral("store"), QStringLiteral("%1: %2").arg(path, warning));
    return loaded.snapshot;
}

QString GtdStore::unreadNotAnswering() const
{
    std::lock_guard lock(m_mutex);
    const QString reason = BoundedFileAccess::notAnsweringReason();
    QStringList unread;
    for (auto it = m_unreadable.cbegin(); it != m_unreadable.cend(); ++it)
        if (it.value().endsWith(reason) && !m_files.value(it.key()))
            unread << it.key();
    unread.sort();
    return unread.value(0);
}

QStringList GtdStore::unreadableFiles() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (auto it = m_unreadable.cbegin(); it != m_unreadable.cend(); ++it)
        out << QStringLiteral("%1: %2").arg(it.key(), it.value());
    out.sort();
    return out;
}

QStringList GtdStore::parseWarnings() const
{
    const auto current = model();
    QStringList out;
    for (const auto &file : current->files())
        for (const QString &warning : file->warnings)
            out << QStringLiteral("%1: %2").arg(file->path, warning);
    return out;
}

void GtdStore::seedStamps(std::shared_future<FileLoader::Stamps> stamps)
{
    std::lock_guard lock(m_mutex);
    m_storedStamps = std::move(stamps);
}

void GtdStore::scanAll()
{
    std::lock_guard lock(m_mutex);
    {
        std::lock_guard d(m_dirtyMutex);
        m_dirty.clear();
    }
    const QList<Found> found = m_walks.enumerate(m_settings, true);
    if (ShutdownFlag::isRaised())
        return; // stopping: what the walk found is not the tree
    // A rescan (SIGHUP, a settings change) builds on what was loaded, and the
    // first scan on the index of the previous run, so entries whose text is
    // unchanged keep their updatedAt.
    const QHash<QString, std::shared_ptr<const FileSnapshot>> &current = m_files;
    std::vector<Loaded> loaded(size_t(found.size()));
    Loaded *const into = loaded.data();
    QtConcurrent::blockingMap(scanRuns(found, QThreadPool::globalInstance()->maxThreadCount()), [this, &current, &found, into](const std::pair<qsizetype, qsizetype> &run) {
        if (ShutdownFlag::isRaised())
            return;
        // The run's bytes are read on one helper, each file waited for at
        // most the bound (one hand-over per run, not per file), and parsed here.
        QStringList paths;
        QSet<QString> oversize;
        for (qsizetype i = run.first; i < run.second; ++i) {
            paths << found.at(i).path;
            if (found.at(i).size > maxFileBytes)
                oversize.insert(found.at(i).path);
        }
        const auto reads = BoundedFileAccess::runEach<OrgFileWriter::ReadResult>(paths, [oversize](const QString &path) {
            return oversize.contains(path) ? OrgFileWriter::ReadResult() : OrgFileWriter::read(path);
        });
        for (qsizetype i = run.first; i < run.second && !ShutdownFlag::isRaised(); ++i) {
            const auto previous = current.find(found.at(i).path);
            into[i] = loadRead(found.at(i), reads.at(size_t(i - run.first)),
                               previous == current.end() ? nullptr : previous->get());
        }
    });
    if (ShutdownFlag::isRaised())
        return;
    if (m_storedStamps.valid()) {
        // Files loaded without a previous snapshot take the stamps of the
        // earlier run, read meanwhile.
        const FileLoader::Stamps *read = nullptr;
        try {
            read = &m_storedStamps.get();
        } catch (const std::exception &e) {
            DaemonLog::warn(QStringLiteral("index"), QStringLiteral("cannot read the entries' times from the index: %1")
                                                         .arg(QString::fromUtf8(e.what())));
        }
        if (read && !read->isEmpty()) {
            const FileLoader::Stamps &stored = *read;
            const QDateTime now = QDateTime::currentDateTimeUtc();
            std::vector<FileSnapshot *> fresh;
            for (qsizetype i = 0; i < found.size(); ++i)
                if (loaded.at(i).snapshot && !current.contains(found.at(i).path))
                    fresh.push_back(loaded.at(i).snapshot.get());
            QtConcurrent::blockingMap(fresh, [&stored, &now](FileSnapshot *snap) {
                FileLoader::applyStoredStamps(*snap, stored, now);
            });
        }
        // Freeing a large table of stamps takes a while: not on the way to ready.
        (void)QtConcurrent::run([stamps = std::exchange(m_storedStamps, {})]() mutable { stamps = {}; });
    }
    QHash<QString, std::shared_ptr<const FileSnapshot>> files;
    QHash<QString, QString> unreadableBefore;
    unreadableBefore.swap(m_unreadable);
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QString &path = found.at(i).path;
        if (const auto it = unreadableBefore.constFind(path); it != unreadableBefore.constEnd())
            m_unreadable.insert(path, *it);
        if (auto snap = noteLoaded(path, loaded.at(i), current.value(path).get()))
            files.insert(path, std::move(snap));
        else if ((loaded.at(i).unanswered || !loaded.at(i).error.isEmpty()) && current.contains(path))
            files.insert(path, current.value(path)); // kept as last read until it can be read again
    }
    m_files = std::move(files);
    rebuildModelLocked();
    m_sinceSweep.restart();
    for (const QString &duplicate : m_model->duplicateIds())
        DaemonLog::warn(QStringLiteral("ids"), QStringLiteral("duplicate id %1").arg(duplicate));
    if (onChanged)
        onChanged({}, true);
}

void GtdStore::rebuildModelLocked(const QStringList &changed)
{
    QList<std::shared_ptr<const FileSnapshot>> files;
    files.reserve(m_files.size());
    // The same set of files as last time (an edit, not an added or removed
    // file): keep the order and only take the new snapshots.
    bool sameSet = m_order.size() == m_files.size();
    for (qsizetype i = 0; sameSet && i < m_order.size(); ++i) {
        const auto it = m_files.constFind(m_order.at(i));
        sameSet = it != m_files.constEnd();
        if (sameSet)
            files.append(*it);
    }
    if (!sameSet) {
        files.clear();
        for (const auto &f : std::as_const(m_files))
            files.append(f);
        std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) {
            if (a->workspace != b->workspace)
                return a->workspace < b->workspace;
            if (a->isInbox != b->isInbox)
                return a->isInbox;
            return a->relPath.toUtf8() < b->relPath.toUtf8();
        });
        m_order.clear();
        m_order.reserve(files.size());
        for (const auto &f : std::as_const(files))
            m_order.append(f->path);
    }
    std::shared_ptr<const GtdModel> model;
    if (sameSet && changed.size() == 1) {
        // One file edited: build from the current model where that is exact.
        const auto current = this->model();
        if (current && m_modelSettingsGeneration == m_settingsGeneration)
            model = GtdModel::withFileReplaced(*current, current->fileIndex(changed.first()), m_files.value(changed.first()));
    }
    if (!model)
        model = std::make_shared<const GtdModel>(m_settings, std::move(files));
    m_modelSettingsGeneration = m_settingsGeneration;
    std::lock_guard lock(m_modelMutex);
    m_model = std::move(model);
    ++m_generation;
}

std::shared_ptr<const GtdModel> GtdStore::model() const
{
    std::lock_guard lock(m_modelMutex);
    return m_model;
}

std::pair<std::shared_ptr<const GtdModel>, quint64> GtdStore::modelWithGeneration() const
{
    std::lock_guard lock(m_modelMutex);
    return {m_model, m_generation};
}

void GtdStore::restartGenerationCount()
{
    std::lock_guard lock(m_modelMutex);
    m_generation = 0;
}

QStringList GtdStore::setupFolders() const
{
    std::lock_guard lock(m_mutex);
    QSet<QString> folders;
    for (const auto &snap : m_files)
        for (const auto &setup : snap->setupFiles)
            folders.insert(QFileInfo(setup.first).absolutePath());
    QStringList out(folders.begin(), folders.end());
    out.sort();
    return out;
}

void GtdStore::fileWritten(const QString &path, const QByteArray &bytes, const OrgFileFingerprint &fingerprint,
                           std::shared_ptr<const OrgDocument> parsed)
{
    std::lock_guard lock(m_mutex);
    QString rel;
    const int wi = workspaceOf(path, &rel);
    if (wi < 0 || !isIndexedPath(rel)) {
        if (m_ownWrites.end(path, true))
            markDirty(path);
        if (wi >= 0 && unindexedChangedLocked(path, fingerprint))
            announceChange({path});
        return;
    }
    FileLoader::Source src;
    src.path = path;
    src.relPath = rel;
    src.workspace = wi;
    src.bytes = bytes;
    src.fingerprint = fingerprint;
    src.modified = modifiedOf(fingerprint);
    src.parsed = std::move(parsed);
    const auto old = m_files.value(path);
    std::shared_ptr<FileSnapshot> snapshot = FileLoader::load(src, m_settings, old.get());
    if (!snapshot->setupNotAnswering.isEmpty()) {
        // Not parsed with its setup file's keywords: kept as last read, and
        // read again once that file answers.
        m_ownWrites.end(path, true);
        markDirty(path);
        return;
    }
    m_files.insert(path, std::move(snapshot));
    rebuildModelLocked({path});
    if (m_ownWrites.end(path, true))
        markDirty(path); // what the watcher reported meanwhile, looked at now
    if (onChanged)
        onChanged({path}, false);
}

void GtdStore::beginOwnWrite(const QString &path)
{
    // Taken under the lock: a refresh that started before the write ends
    // before the file can be replaced, and every later one sees the mark.
    std::lock_guard lock(m_mutex);
    m_ownWrites.begin(path);
}

void GtdStore::endOwnWrite(const QString &path)
{
    std::lock_guard lock(m_mutex);
    if (m_ownWrites.end(path, false))
        markDirty(path);
}

QByteArray GtdStore::bytesOf(const QString &path, const OrgFileFingerprint &fingerprint) const
{
    std::lock_guard lock(m_mutex);
    const auto snap = m_files.value(path);
    if (!snap || !snap->document || !fingerprint.exists || fingerprint.sha256.isEmpty()
        || snap->fingerprint.sha256 != fingerprint.sha256)
        return QByteArray();
    return snap->document->bytes();
}

#pragma once

#include "halvornd/store/FileLoader.h"
#include "halvornd/store/FileSnapshot.h"
#include "halvornd/store/GtdModel.h"
#include "halvornd/store/GtdSettings.h"
#include "halvornd/store/OwnWrites.h"
#include "halvornd/store/RecentMoves.h"
#include "halvornd/store/OrgFileWalks.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// The parsed org files of the active roots and the model built from them.
// Keeps itself fresh: paths reported by the watcher are re-read before the
// next request is served, and a stat sweep catches what the watcher missed.
// Snapshots are immutable; a change swaps in a new model.
class GtdStore
{
public:
    explicit GtdStore(GtdSettings settings);

    const GtdSettings &settings() const { return m_settings; }
    void setSettings(GtdSettings settings); // takes effect with the next scanAll()

    // Reads every file of the active roots (in parallel) and builds the model.
    void scanAll();
    // What the index of an earlier run recorded of each entry, used once by
    // the next scanAll() so that unchanged entries keep their updatedAt. A
    // future, so that the index is read while the files are parsed: the scan
    // waits for it only once every file is loaded.
    void seedStamps(std::shared_future<FileLoader::Stamps> stamps);
    // Removes temporary files of our writers (halvornd, Tarsel) that were
    // killed before they could clean up, in every folder under the roots.
    int removeStaleTemporaries() const;

    // The current model, without any freshness work.
    std::shared_ptr<const GtdModel> model() const;
    // The current model and how many changes were seen since the count was
    // last restarted (a model swapped in, or a file served but not indexed
    // changed: References.org, the archives, the checklists): a client that
    // saw the same number (and the same startedAtMs()) has seen the same data.
    std::pair<std::shared_ptr<const GtdModel>, quint64> modelWithGeneration() const;
    // Starts the count of models again at 0; called once the first scan is
    // what requests are answered from, so 0 means "as first scanned".
    void restartGenerationCount();
    // When this store was made (ms since 1970): tells one run of the daemon
    // from another, whose generations count from 0 again.
    qint64 startedAtMs() const { return m_startedAtMs; }
    // Processes reported paths and, when the last sweep is older than
    // `sweepAfterMs`, sweeps; then returns the current model.
    std::shared_ptr<const GtdModel> upToDateModel(int sweepAfterMs = 1000);

    // The folders of the local setup files the files' keywords come from.
    QStringList setupFolders() const;
    // A path under a root changed (file or folder); re-read on the next upToDateModel().
    void markDirty(const QString &path);
    // Whether reported paths wait, or are being read by another thread.
    bool hasDirty() const;

    // After halvornd wrote a file: take the new bytes without reading them
    // back, and without parsing them again when `parsed` is the document the
    // change made of them; ends halvornd's own write of it (beginOwnWrite).
    void fileWritten(const QString &path, const QByteArray &bytes, const OrgFileFingerprint &fingerprint,
                     std::shared_ptr<const OrgDocument> parsed = nullptr);
    // halvornd starts writing `path` itself: until fileWritten() takes the
    // new bytes, or endOwnWrite() tells that none were written, a refresh
    // leaves the file as the store holds it rather than waiting for the write
    // (which can wait seconds for another writer's lock) or finding the file
    // changed and reading and parsing it whole again. What the watcher
    // reported of it meanwhile is looked at once the write is over. Writes
    // run one at a time (the writer lock).
    void beginOwnWrite(const QString &path);
    void endOwnWrite(const QString &path);
    // Re-reads one file now (or drops it when it is gone or excluded).
    void reloadFile(const QString &path);
    // The bytes the store holds of a file when they are those `fingerprint`
    // was taken of (the same digest); a null array otherwise.
    QByteArray bytesOf(const QString &path, const OrgFileFingerprint &fingerprint) const;

    // Files that could not be read, each "<path>: <reason>", and what could
    // not be read as org in the files that were, each "<path>: line N: …".
    QStringList unreadableFiles() const;
    QStringList parseWarnings() const;
    // A file never read because its file system does not answer (its
    // entries are not known yet); empty when there is none.
    QString unreadNotAnswering() const;

    // Which root a path lies in and its relative path; -1 when none.
    int workspaceOf(const QString &path, QString *relPath = nullptr) const;
    // Whether a relative path is one of the files the store reads.
    static bool isIndexedPath(const QString &relPath);

    // Called first by upToDateModel(): hands over what the watcher has been
    // told but not reported yet, so a request sees an edit saved before it.
    std::function<void()> collectReports;

    // Counts a change of data served but not indexed (those files, the
    // configuration) as a data change and reports it through onChanged, so
    // that gtd.json is written again and Tarsel hears of it.
    void announceChange(const QStringList &paths);

    // Called with the paths whose rows changed (full = every file), and with
    // the org files under a root that are served but not indexed when they
    // changed (they have no rows; gtd.json is rewritten all the same, so
    // that Tarsel hears of the change).
    std::function<void(const QStringList &paths, bool full)> onChanged;

    // Serialises refreshes, a write's start and end, and settings changes.
    std::recursive_mutex &mutex() { return m_mutex; }

    // The moves of entries between files of the last few seconds.
    RecentMoves &recentMoves() { return m_recentMoves; }

private:
    using Found = OrgFileWalks::Found;
    struct Loaded
    {
        std::shared_ptr<FileSnapshot> snapshot; // null when missing or unreadable
        QString error;                                // why it could not be read
        bool unanswered = false; // its file system did not answer in time
    };
    void sweepLocked();
    void processDirtyLocked();
    // Takes the reported paths for a refresh (into `into`; dropped when null);
    // until the returned guard ends, hasDirty() stays true, so a request
    // waits for that refresh instead of answering from the model before it.
    struct TakenReports;
    TakenReports takeReports(QSet<QString> *into);
    // Builds the model anew; `changed` names the files whose snapshots were
    // replaced since the last build (empty: unknown, build everything).
    void rebuildModelLocked(const QStringList &changed = {});
    Loaded loadFile(const Found &found, const FileSnapshot *previous) const;
    // The same with the file's bytes read already (nothing: it did not answer).
    Loaded loadRead(const Found &found, const std::optional<OrgFileWriter::ReadResult> &answered,
                    const FileSnapshot *previous) const;
    // Records a load's failure or warnings (logged when they are new) and
    // returns its snapshot (null when missing or unreadable).
    std::shared_ptr<const FileSnapshot> noteLoaded(const QString &path, const Loaded &loaded, const FileSnapshot *old);
    // Of the reported paths, the org files under a root that the store does
    // not index whose stamp moved since they were last seen (`written`: the
    // stamp of our own write, instead of a stat).
    QStringList takeUnindexedChangesLocked(const QSet<QString> &paths);
    bool unindexedChangedLocked(const QString &path, const std::optional<OrgFileFingerprint> &written = std::nullopt);

    GtdSettings m_settings;
    mutable std::recursive_mutex m_mutex;
    mutable std::mutex m_modelMutex;
    mutable std::mutex m_dirtyMutex;
    QSet<QString> m_dirty;
    int m_dirtyTaken = 0; // refreshes that took reported paths and have not swapped in their model yet
    QHash<QString, std::shared_ptr<const FileSnapshot>> m_files;
    QHash<QString, QString> m_unreadable; // path -> reason, logged once per reason
    QHash<QString, OrgFileFingerprint> m_unindexed; // org files served but not indexed, as last seen
    OwnWrites m_ownWrites; // under m_mutex
    std::shared_future<FileLoader::Stamps> m_storedStamps; // from the index of an earlier run, for the next scanAll()
    QStringList m_order;       // paths in model order, for the next rebuild
    OrgFileWalks m_walks; // under m_mutex
    quint64 m_settingsGeneration = 0;      // counts setSettings() calls
    quint64 m_modelSettingsGeneration = 0; // the settings the model was built with
    std::shared_ptr<const GtdModel> m_model;
    quint64 m_generation = 0; // changes seen since the count was restarted; under m_modelMutex
    const qint64 m_startedAtMs;
    QElapsedTimer m_sinceSweep;
    RecentMoves m_recentMoves;
};

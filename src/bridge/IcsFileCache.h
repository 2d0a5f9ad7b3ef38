#pragma once

#include "bridge/IcsFileSnapshot.h"

#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

// The parsed .ics files of the process, kept between requests and used
// again while a file keeps its device, inode, size and modification and
// change times (as khal keeps its cache), so a request reads only the files
// that changed since the last one.
class IcsFileCache
{
public:
    using Files = std::vector<std::shared_ptr<const IcsFileSnapshot>>;

    static IcsFileCache &shared();

    // The file as it is now: the kept snapshot when the file is unchanged,
    // else a fresh read. Null when the file is gone. A file whose file
    // system does not answer within BoundedFileAccess's bound is taken as
    // last read; never read, it is a snapshot with that error.
    std::shared_ptr<const IcsFileSnapshot> get(const QString &path);
    // The same for many files; files not read before are read in parallel.
    std::vector<std::shared_ptr<const IcsFileSnapshot>> getAll(const QStringList &paths);

    // The kept snapshots of the files in a folder (not below it), by path:
    // the folder as last read, for when it cannot be listed now.
    Files keptIn(const QString &folder);

    // Forgets files of a folder that are no longer in `present`.
    void prune(const QString &folder, const QStringList &present);

    // The files of a folder as they were listed at a version of the folder
    // (see PimFolderWatch): reused without a stat while the version holds.
    bool listing(const QString &folder, quint64 version, Files *files);
    void keepListing(const QString &folder, quint64 version, const Files &files);

private:
    // The kept snapshot of the file, when it has that stamp (any: null).
    std::shared_ptr<const IcsFileSnapshot> kept(const QString &path, const IcsFileSnapshot::Stamp *stamp);

    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<const IcsFileSnapshot>> m_files;
    QHash<QString, IcsFileSnapshot::Stamp> m_prunedFolders; // as each folder was when last pruned
    struct Listing
    {
        quint64 version = 0;
        Files files;
    };
    QHash<QString, Listing> m_listings;
};

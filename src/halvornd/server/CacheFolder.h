#pragma once

#include <QString>

class GtdStore;
class IndexUpdater;
class InstanceLock;

// halvornd's cache folder (socket, lock, index, gtd.json, the record of
// moves): made private at start, and made again with what it held when a
// cleaner removes it while halvornd serves.
class CacheFolder
{
public:
    CacheFolder(QString path, QString socketPath) : m_path(std::move(path)), m_socketPath(std::move(socketPath)) {}

    // Makes the folder (0700) or checks it: a folder, not a link, ours, with
    // group and other access removed. False, logged, when it cannot be used.
    bool prepare() const;
    // The single-instance lock taken in it, for reclaim().
    void holdLock(InstanceLock *lock) { m_lock = lock; }
    // The socket found gone while serving: makes the folder and the lock
    // again, and the files kept there (the moves still to settle, the index,
    // gtd.json); false (and a stop) when another halvornd holds the lock by
    // then, which serves alone.
    bool reclaim(GtdStore &store, IndexUpdater *updater) const;

private:
    QString m_path;
    QString m_socketPath;
    InstanceLock *m_lock = nullptr;
};

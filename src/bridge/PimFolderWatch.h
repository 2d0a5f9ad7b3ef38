#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>

// Whether anything in a folder may have changed since a caller last looked,
// through inotify: a folder's version changes whenever an entry of it is
// created, written, moved, removed or has its attributes changed (and when
// the folder itself does). A request that read a folder at one version can
// trust what it read while the version stays, without a stat per file.
// Pending events are read at each call; no thread is involved.
class PimFolderWatch
{
public:
    static PimFolderWatch &shared();
    ~PimFolderWatch();

    // The folder's current version; 0 when it cannot be watched (no inotify,
    // too many watches, or a network or FUSE file system whose changes on
    // other machines inotify does not see): then callers must look
    // themselves every time.
    quint64 version(const QString &folder);
    // The same for the folders of a root read one after the other: pending
    // events are read once, not once per folder.
    QList<quint64> versions(const QStringList &folders);

private:
    PimFolderWatch() = default;
    void drainLocked();
    // `local`: the folder was found on a local file system just now (the
    // look is made outside the lock, see versions()).
    quint64 versionLocked(const QString &folder, bool local);

    std::mutex m_mutex;
    int m_fd = -1;
    bool m_failed = false;
    quint64 m_counter = 0;
    QHash<QString, int> m_watchOf;
    QHash<int, QString> m_folderOf;
    QHash<QString, quint64> m_versions;
};

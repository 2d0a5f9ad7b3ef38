#include "halvornd/server/CacheFolder.h"

#include "halvornd/index/IndexUpdater.h"
#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/InstanceLock.h"
#include "halvornd/store/GtdStore.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

bool CacheFolder::prepare() const
{
    const QByteArray dir = QFile::encodeName(m_path);
    struct stat st {};
    if (::lstat(dir.constData(), &st) != 0) {
        if (!QDir().mkpath(m_path) || ::chmod(dir.constData(), 0700) != 0) {
            DaemonLog::error(QStringLiteral("daemon"), QStringLiteral("cannot create %1").arg(m_path));
            return false;
        }
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        DaemonLog::error(QStringLiteral("daemon"), QStringLiteral("%1 is not a folder").arg(m_path));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        DaemonLog::error(QStringLiteral("daemon"), QStringLiteral("%1 is owned by another user").arg(m_path));
        return false;
    }
    if (st.st_mode & 077) {
        ::chmod(dir.constData(), st.st_mode & 0700);
        DaemonLog::info(QStringLiteral("daemon"),
                        QStringLiteral("tightened the permissions of %1 to 0700").arg(m_path));
    }
    return true;
}

bool CacheFolder::reclaim(GtdStore &store, IndexUpdater *updater) const
{
    // Two halvornd never serve the same tree: one started meanwhile that
    // took the new lock serves, and this one ends as a second one does.
    DaemonLog::warn(QStringLiteral("daemon"),
                    QStringLiteral("the socket %1 is gone; making %2 and the lock again").arg(m_socketPath, m_path));
    if (!prepare() || !m_lock)
        return true; // the socket cannot be made either; tried again later
    qint64 holder = 0;
    if (!m_lock->retake(&holder)) {
        DaemonLog::info(QStringLiteral("daemon"),
                        QStringLiteral("another halvornd is running (pid %1); exiting").arg(holder));
        ::kill(::getpid(), SIGTERM);
        return false;
    }
    // What went with the folder is written again, so that a restart finds
    // it and nothing more goes into the removed files: the moves still to
    // settle now, the index and gtd.json by the index writer.
    store.recentMoves().keepAgain();
    if (updater)
        updater->remakeFilesWhenGone();
    return true;
}

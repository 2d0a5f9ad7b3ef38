/*
 * Keeps a QFileSystemWatcher on one path, picked from an ordered list, and turns its events into
 * changed(). arm() may be called repeatedly: it returns at once while the watch holds and
 * otherwise walks the list again from the start.
 */
#include "data/sections/GTDFileMonitor.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

GTDFileMonitor::GTDFileMonitor(QStringList candidates, QObject *parent)
    : QObject(parent)
    , m_candidates(std::move(candidates))
{
}

bool GTDFileMonitor::arm()
{
    if (m_cancelled)
        return false;
    if (isActive())
        return true;
    for (const QString &path : m_candidates) {
        if (!QFileInfo::exists(path))
            continue;
        delete m_watcher;
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &GTDFileMonitor::onFileChanged);
        if (!m_watcher->addPath(path))
            continue;
        m_watched = path;
        return true;
    }
    return false;
}

bool GTDFileMonitor::isActive() const
{
    // Qt drops a path from files() once the file is removed or replaced, so m_watched alone would
    // not prove that the watch still holds.
    return m_watcher && !m_watched.isEmpty() && m_watcher->files().contains(m_watched);
}

void GTDFileMonitor::cancel()
{
    m_cancelled = true;
    delete m_watcher;
    m_watcher = nullptr;
}

void GTDFileMonitor::onFileChanged(const QString &path)
{
    if (m_cancelled)
        return;
    // A file renamed over the watched one drops the watch; watch the new file.
    if (!m_watcher->files().contains(path) && QFileInfo::exists(path))
        m_watcher->addPath(path);
    Q_EMIT changed();
}

#include "moc_GTDFileMonitor.cpp"

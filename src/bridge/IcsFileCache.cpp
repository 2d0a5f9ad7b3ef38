#include "bridge/IcsFileCache.h"

#include <QDir>
#include <QSet>

IcsFileCache &IcsFileCache::shared()
{
    static IcsFileCache cache;
    return cache;
}

std::shared_ptr<const IcsFileSnapshot> IcsFileCache::get(const QString &path)
{
    IcsFileSnapshot::Stamp stamp;
    if (!IcsFileSnapshot::stampOf(path, &stamp)) {
        std::lock_guard lock(m_mutex);
        m_files.remove(path);
        return nullptr;
    }
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_files.constFind(path);
        if (found != m_files.constEnd() && (*found)->stamp == stamp)
            return *found;
    }
    auto snapshot = std::make_shared<const IcsFileSnapshot>(IcsFileSnapshot::read(path));
    std::lock_guard lock(m_mutex);
    m_files.insert(path, snapshot);
    return snapshot;
}

void IcsFileCache::prune(const QString &folder, const QStringList &present)
{
    const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
    const QSet<QString> kept(present.begin(), present.end());
    std::lock_guard lock(m_mutex);
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(QLatin1Char('/'))
            && !kept.contains(it.key()))
            it = m_files.erase(it);
        else
            ++it;
    }
}

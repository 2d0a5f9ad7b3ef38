#include "bridge/IcsFileCache.h"

#include <QDir>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <thread>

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
    if (snapshot->noDescriptor)
        return snapshot; // read again next time
    std::lock_guard lock(m_mutex);
    m_files.insert(path, snapshot);
    return snapshot;
}

std::vector<std::shared_ptr<const IcsFileSnapshot>> IcsFileCache::getAll(const QStringList &paths)
{
    const size_t count = size_t(paths.size());
    std::vector<std::shared_ptr<const IcsFileSnapshot>> out(count);
    std::vector<IcsFileSnapshot::Stamp> stamps(count);
    std::vector<bool> present(count, false);
    for (size_t i = 0; i < count; ++i)
        present[i] = IcsFileSnapshot::stampOf(paths.at(qsizetype(i)), &stamps[i]);
    std::vector<size_t> stale;
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < count; ++i) {
            const QString &path = paths.at(qsizetype(i));
            if (!present[i]) {
                m_files.remove(path);
                continue;
            }
            const auto found = m_files.constFind(path);
            if (found != m_files.constEnd() && (*found)->stamp == stamps[i])
                out[i] = *found;
            else
                stale.push_back(i);
        }
    }
    if (stale.empty())
        return out;
    // Files not read before (the first request, a changed folder) are parsed
    // on a few threads at once.
    const size_t workers = std::min<size_t>({size_t(4), size_t(std::max(1, QThread::idealThreadCount())),
                                             stale.size() / 64 + 1});
    auto readShare = [&](size_t first) {
        for (size_t k = first; k < stale.size(); k += workers)
            out[stale[k]] = std::make_shared<const IcsFileSnapshot>(IcsFileSnapshot::read(paths.at(qsizetype(stale[k]))));
    };
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(readShare, w);
    readShare(0);
    for (std::thread &thread : threads)
        thread.join();
    std::lock_guard lock(m_mutex);
    for (size_t k : stale)
        if (!out[k]->noDescriptor)
            m_files.insert(paths.at(qsizetype(k)), out[k]);
    return out;
}

void IcsFileCache::prune(const QString &folder, const QStringList &present)
{
    // Only when the folder's entries changed (its own times move then).
    IcsFileSnapshot::Stamp folderStamp;
    if (!IcsFileSnapshot::stampOf(folder, &folderStamp))
        return;
    const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
    std::lock_guard lock(m_mutex);
    IcsFileSnapshot::Stamp &pruned = m_prunedFolders[prefix];
    if (pruned == folderStamp)
        return;
    pruned = folderStamp;
    const QSet<QString> kept(present.begin(), present.end());
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(QLatin1Char('/'))
            && !kept.contains(it.key()))
            it = m_files.erase(it);
        else
            ++it;
    }
}

bool IcsFileCache::listing(const QString &folder, quint64 version, Files *files)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_listings.constFind(folder);
    if (found == m_listings.constEnd() || found->version != version)
        return false;
    *files = found->files;
    return true;
}

void IcsFileCache::keepListing(const QString &folder, quint64 version, const Files &files)
{
    std::lock_guard lock(m_mutex);
    m_listings.insert(folder, {version, files});
}

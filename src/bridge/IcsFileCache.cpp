#include "bridge/IcsFileCache.h"

#include "bridge/BridgeLog.h"
#include "platform/BoundedFileAccess.h"

#include <QDir>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// A file's stamp, waited for at most the bound: nothing when it did not
// answer, false inside when it cannot be examined.
std::optional<std::pair<bool, IcsFileSnapshot::Stamp>> boundedStamp(const QString &path)
{
    return BoundedFileAccess::run<std::pair<bool, IcsFileSnapshot::Stamp>>(path, [](const QString &p) {
        IcsFileSnapshot::Stamp stamp;
        const bool taken = IcsFileSnapshot::stampOf(p, &stamp);
        return std::make_pair(taken, stamp);
    });
}

// The file as read (nothing: it did not answer within the bound) parsed
// here; one that did not answer is a snapshot with only that error, kept by
// nobody.
std::shared_ptr<const IcsFileSnapshot> snapshotOf(const QString &path, const std::optional<IcsFileSnapshot::Taken> &taken)
{
    if (taken)
        return std::make_shared<const IcsFileSnapshot>(IcsFileSnapshot::parsed(*taken));
    IcsFileSnapshot unanswered;
    unanswered.path = path;
    unanswered.error = BoundedFileAccess::notAnsweringReason();
    unanswered.notAnswering = true;
    return std::make_shared<const IcsFileSnapshot>(std::move(unanswered));
}

// The file read (waited for at most the bound) and parsed here.
std::shared_ptr<const IcsFileSnapshot> boundedRead(const QString &path)
{
    return snapshotOf(path, BoundedFileAccess::run<IcsFileSnapshot::Taken>(path, &IcsFileSnapshot::take));
}

// The stale files split into runs of consecutive ones, each read on one
// helper: up to 16 files or 4 MiB, and no longer than keeps `workers`
// threads busy.
std::vector<std::pair<size_t, size_t>> readRuns(const std::vector<qint64> &sizes, size_t workers)
{
    const size_t longest = std::clamp<size_t>((sizes.size() + workers - 1) / workers, 1, 16);
    std::vector<std::pair<size_t, size_t>> runs;
    qint64 bytes = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (runs.empty() || runs.back().second - runs.back().first >= longest || bytes >= 4 * 1024 * 1024) {
            runs.emplace_back(i, i);
            bytes = 0;
        }
        ++runs.back().second;
        bytes += std::max<qint64>(sizes[i], 0);
    }
    return runs;
}

} // namespace

IcsFileCache &IcsFileCache::shared()
{
    static IcsFileCache cache;
    // A calendar file that does not answer is named in the log.
    static const bool logged = [] {
        BoundedFileAccess::setLog([](bool, const QString &message) { BridgeLog::write(message); });
        return true;
    }();
    (void)logged;
    return cache;
}

std::shared_ptr<const IcsFileSnapshot> IcsFileCache::kept(const QString &path, const IcsFileSnapshot::Stamp *stamp)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_files.constFind(path);
    if (found != m_files.constEnd() && (!stamp || (*found)->stamp == *stamp))
        return *found;
    return nullptr;
}

std::shared_ptr<const IcsFileSnapshot> IcsFileCache::get(const QString &path)
{
    const auto stamp = boundedStamp(path);
    if (stamp && !stamp->first) {
        std::lock_guard lock(m_mutex);
        m_files.remove(path);
        return nullptr;
    }
    // A file that does not answer is as it was last read, when it was.
    if (auto found = kept(path, stamp ? &stamp->second : nullptr))
        return found;
    auto snapshot = boundedRead(path);
    if (snapshot->notAnswering) {
        const auto last = kept(path, nullptr);
        return last ? last : snapshot;
    }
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
    // The stamps on one helper, each waited for at most the bound.
    const auto stamps = BoundedFileAccess::runEach<std::pair<bool, IcsFileSnapshot::Stamp>>(paths, [](const QString &p) {
        IcsFileSnapshot::Stamp stamp;
        const bool taken = IcsFileSnapshot::stampOf(p, &stamp);
        return std::make_pair(taken, stamp);
    });
    std::vector<size_t> stale;
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < count; ++i) {
            const QString &path = paths.at(qsizetype(i));
            const auto &stamp = stamps[i];
            if (stamp && !stamp->first) {
                m_files.remove(path);
                continue;
            }
            // A file that does not answer is as it was last read, when it was.
            const auto found = m_files.constFind(path);
            if (found != m_files.constEnd() && (!stamp || (*found)->stamp == stamp->second))
                out[i] = *found;
            else
                stale.push_back(i);
        }
    }
    if (stale.empty())
        return out;
    // Files not read before (the first request, a changed folder) are read
    // in runs, each on one helper and each file waited for at most the bound
    // (one hand-over per run, not per file), and parsed on a few threads at
    // once.
    const size_t workers = std::min<size_t>({size_t(4), size_t(std::max(1, QThread::idealThreadCount())),
                                             stale.size() / 64 + 1});
    std::vector<qint64> sizes;
    sizes.reserve(stale.size());
    for (size_t k : stale)
        sizes.push_back(stamps[k] ? stamps[k]->second.size : 0);
    const std::vector<std::pair<size_t, size_t>> runs = readRuns(sizes, workers);
    std::atomic<size_t> nextRun{0};
    auto readRunsInTurn = [&] {
        for (size_t r = nextRun++; r < runs.size(); r = nextRun++) {
            QStringList runPaths;
            for (size_t k = runs[r].first; k < runs[r].second; ++k)
                runPaths << paths.at(qsizetype(stale[k]));
            const auto taken = BoundedFileAccess::runEach<IcsFileSnapshot::Taken>(runPaths, &IcsFileSnapshot::take);
            for (size_t k = runs[r].first; k < runs[r].second; ++k)
                out[stale[k]] = snapshotOf(runPaths.at(qsizetype(k - runs[r].first)), taken[k - runs[r].first]);
        }
    };
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(readRunsInTurn);
    readRunsInTurn();
    for (std::thread &thread : threads)
        thread.join();
    std::lock_guard lock(m_mutex);
    for (size_t k : stale) {
        const QString &path = paths.at(qsizetype(k));
        if (out[k]->notAnswering) {
            // As last read, when it was; read again next time.
            if (const auto last = m_files.constFind(path); last != m_files.constEnd())
                out[k] = *last;
        } else if (!out[k]->noDescriptor) {
            m_files.insert(path, out[k]);
        }
    }
    return out;
}

IcsFileCache::Files IcsFileCache::keptIn(const QString &folder)
{
    const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
    std::lock_guard lock(m_mutex);
    QStringList paths;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(QLatin1Char('/')))
            paths.append(it.key());
    paths.sort();
    Files files;
    files.reserve(size_t(paths.size()));
    for (const QString &path : std::as_const(paths))
        files.push_back(m_files.value(path));
    return files;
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

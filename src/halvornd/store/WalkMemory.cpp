#include "halvornd/store/WalkMemory.h"

#include "platform/BoundedFileAccess.h"

#include <QFile>
#include <QStringList>

#include <ctime>
#include <optional>
#include <iterator>
#include <utility>

namespace {

// Changes within this long before a listing may share a time stamp with one
// made after it: file systems that keep whole seconds (FAT keeps two) tick
// coarsely, the others within milliseconds.
constexpr qint64 coarseTickNs = 2'500'000'000LL;
constexpr qint64 fineTickNs = 100'000'000LL;

qint64 untrustedWithin(qint64 stampNs)
{
    return stampNs % 1'000'000'000LL == 0 ? coarseTickNs : fineTickNs;
}

qint64 nowNs()
{
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

qint64 ns(const timespec &ts)
{
    return qint64(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

} // namespace

WalkMemory::WalkMemory(FileRule keepFile)
    : m_keepFile(std::move(keepFile))
{
}

void WalkMemory::relistAll()
{
    for (Listing &listing : m_listings)
        listing.trusted = false;
    m_checks.clear();
    m_complete = false;
}

void WalkMemory::begin()
{
    ++m_walk;
    m_listed = 0;
    m_recalled = 0;
    m_checks.clear();
    m_complete = true;
}

void WalkMemory::folderMet(const QByteArray &path, const struct stat &st)
{
    m_checks.push_back(Check{path, st.st_mode & S_IFMT, st.st_dev, st.st_ino, ns(st.st_mtim), ns(st.st_ctim)});
}

void WalkMemory::pathMet(const QByteArray &path, const struct stat *st)
{
    if (!st)
        m_checks.push_back(Check{path, 0, 0, 0, -1, -1});
    else if (S_ISDIR(st->st_mode))
        m_checks.push_back(Check{path, S_IFDIR, st->st_dev, st->st_ino, -1, -1});
    else
        m_checks.push_back(Check{path, st->st_mode & S_IFMT, 0, 0, -1, -1});
}

bool WalkMemory::unchanged() const
{
    if (!m_complete)
        return false;
    // Each path is looked at as a folder of its own (a trailing '/'): a
    // folder or link whose file system stops answering is given up on
    // alone, not the folder that holds it.
    QStringList paths;
    paths.reserve(qsizetype(m_checks.size()));
    for (const Check &was : m_checks)
        paths << QFile::decodeName(was.path) + QLatin1Char('/');
    const auto stats = BoundedFileAccess::runEach<std::optional<struct stat>>(paths, [](const QString &keyed) {
        struct stat st {};
        return ::stat(QFile::encodeName(keyed.chopped(1)).constData(), &st) == 0 ? std::optional(st) : std::nullopt;
    });
    for (size_t i = 0; i < m_checks.size(); ++i) {
        const Check &was = m_checks.at(i);
        if (!stats.at(i))
            return false; // not answering: the walk leaves it as it was
        if (!*stats.at(i)) {
            if (was.type != 0)
                return false;
            continue;
        }
        const struct stat &st = **stats.at(i);
        if ((st.st_mode & S_IFMT) != was.type)
            return false;
        if (was.type == S_IFDIR && (st.st_dev != was.device || st.st_ino != was.inode))
            return false;
        if (was.mtimeNs >= 0 && (ns(st.st_mtim) != was.mtimeNs || ns(st.st_ctim) != was.ctimeNs))
            return false;
    }
    return true;
}

void WalkMemory::end()
{
    // Folders the walk did not see are gone, or no longer reached.
    for (auto it = m_listings.begin(); it != m_listings.end();)
        it = it->walk == m_walk ? std::next(it) : m_listings.erase(it);
}

bool WalkMemory::recall(const QString &path, const struct stat &st, QList<Entry> *entries)
{
    const auto it = m_listings.find(path);
    if (it == m_listings.end() || !it->trusted || it->device != st.st_dev || it->inode != st.st_ino
        || it->mtimeNs != ns(st.st_mtim) || it->ctimeNs != ns(st.st_ctim))
        return false;
    it->walk = m_walk;
    *entries = it->entries; // shared, not copied
    ++m_recalled;
    return true;
}

bool WalkMemory::recallKept(const QString &path, QList<Entry> *entries)
{
    m_complete = false;
    const auto it = m_listings.find(path);
    if (it == m_listings.end())
        return false;
    it->walk = m_walk;
    *entries = it->entries;
    return true;
}

std::optional<WalkMemory::Entry> WalkMemory::keptEntry(const QString &path, const QString &name) const
{
    const auto it = m_listings.constFind(path);
    if (it == m_listings.cend())
        return std::nullopt;
    for (const Entry &entry : it->entries)
        if (entry.name == name)
            return entry;
    return std::nullopt;
}

void WalkMemory::remember(const QString &path, const struct stat &st, QList<Entry> entries, bool answered)
{
    Listing listing{st.st_dev, st.st_ino, ns(st.st_mtim), ns(st.st_ctim), answered, m_walk, std::move(entries)};
    if (!answered)
        m_complete = false;
    // The folder was listed right after `st` was taken: a change within a
    // tick before it could be followed by one its times would not show.
    const qint64 now = nowNs();
    if (listing.mtimeNs > now - untrustedWithin(listing.mtimeNs)
        || listing.ctimeNs > now - untrustedWithin(listing.ctimeNs))
        listing.trusted = m_complete = false; // list it again next time
    m_listings.insert(path, std::move(listing));
    ++m_listed;
}

#include "halvornd/store/TreeStamps.h"

#include <QFile>

#include <ctime>
#include <sys/stat.h>

namespace {

// Changes within this long before the walk may share a time stamp with one
// made after it lists the folder: file systems that keep whole seconds
// (FAT keeps two) tick coarsely, the others within milliseconds.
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

void TreeStamps::begin()
{
    clear();
    m_recorded = true;
}

void TreeStamps::clear()
{
    m_folders.clear();
    m_dangling.clear();
    m_recorded = false;
}

bool TreeStamps::stampOf(const QByteArray &path, Stamp *stamp)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *stamp = Stamp{path, st.st_dev, st.st_ino, ns(st.st_mtim), ns(st.st_ctim)};
    return true;
}

void TreeStamps::folderEntered(const QString &path)
{
    Stamp stamp;
    if (!stampOf(QFile::encodeName(path), &stamp)) {
        m_recorded = false; // gone while walked: walk again next time
        return;
    }
    // The folder is listed right after this stamp: a change within a tick
    // before it could be followed by one the stamp would not show.
    const qint64 now = nowNs();
    if (stamp.mtimeNs > now - untrustedWithin(stamp.mtimeNs) || stamp.ctimeNs > now - untrustedWithin(stamp.ctimeNs))
        m_recorded = false;
    m_folders.append(std::move(stamp));
}

void TreeStamps::danglingLink(const QString &path)
{
    m_dangling.append(QFile::encodeName(path));
}

bool TreeStamps::unchanged() const
{
    if (!m_recorded)
        return false;
    for (const Stamp &was : m_folders) {
        Stamp now;
        if (!stampOf(was.path, &now) || !(now == was))
            return false;
    }
    struct stat st {};
    for (const QByteArray &link : m_dangling)
        if (::stat(link.constData(), &st) == 0)
            return false;
    return true;
}

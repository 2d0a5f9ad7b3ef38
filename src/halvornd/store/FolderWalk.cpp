#include "halvornd/store/FolderWalk.h"

#include "halvornd/server/DaemonLog.h"
#include "halvornd/store/ShutdownFlag.h"
#include "halvornd/store/WalkFence.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <climits>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

// The path with every link resolved; empty when it cannot be.
QByteArray resolvedPath(const QByteArray &path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

bool liesUnder(const QByteArray &path, const QByteArray &root)
{
    if (root == "/")
        return path.startsWith('/');
    return !root.isEmpty() && (path == root || (path.startsWith(root) && path.at(root.size()) == '/'));
}

// Whether a folder link leading to `target` would take the walk over far
// more than a GTD tree: the whole file system, the home folder, or a folder
// that holds the root itself (and so the root again, and everything beside it).
bool leadsTooFar(const QByteArray &target, const QByteArray &realRoot)
{
    if (target.isEmpty() || target == "/")
        return true;
    static const QByteArray home = resolvedPath(QFile::encodeName(QDir::homePath()));
    if (!home.isEmpty() && target == home)
        return true;
    return target != realRoot && liesUnder(realRoot, target);
}

// Names each skipped folder in the log once in the daemon's life, not at every scan.
void reportSkipped(const QString &path, const QString &why)
{
    static std::mutex mutex;
    static QSet<QString> reported;
    {
        std::lock_guard lock(mutex);
        if (reported.contains(path))
            return;
        reported.insert(path);
    }
    DaemonLog::warn(QStringLiteral("store"), QStringLiteral("not following %1: %2").arg(path, why));
}

void reportSkippedLink(const QString &path, const QByteArray &target)
{
    reportSkipped(path, QStringLiteral("it leads to %1, which holds far more than the GTD folder")
                            .arg(QFile::decodeName(target)));
}

struct FolderWalker
{
    const FolderWalk::FolderRule &enter;
    const FolderWalk::FileVisit &file;
    const FolderWalk::FileVisit &dangling;
    QByteArray realRoot;
    WalkFence fence;
    std::set<std::pair<dev_t, ino_t>> seen;
    // Linked folders, walked after the folders that really lie in the tree,
    // so that a folder both in the tree and linked is seen under its own path.
    std::deque<std::pair<FolderWalk::Item, struct stat>> linked;

    // Outside the root when the parent is, or when a link leads out of it.
    bool outside(bool parentOutside, const QByteArray &path, bool isLink) const
    {
        if (parentOutside)
            return true;
        return isLink && !liesUnder(resolvedPath(path), realRoot);
    }

    void folder(const FolderWalk::Item &item, const struct stat &st)
    {
        if (ShutdownFlag::isRaised())
            return; // the daemon is stopping: no walk holds it up
        if (!seen.insert({st.st_dev, st.st_ino}).second)
            return; // a linked folder already walked (or a loop)
        if (const QString why = fence.refusal(QFile::encodeName(item.path), st); !why.isEmpty()) {
            reportSkipped(item.path, why);
            return;
        }
        if (enter && !enter(item))
            return;
        const QStringList names = QDir(item.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                | QDir::NoDotAndDotDot,
                                                            QDir::Name);
        for (const QString &name : names) {
            if (FolderWalk::isSkippedName(name))
                continue;
            FolderWalk::Item child;
            child.path = item.path + QLatin1Char('/') + name;
            child.rel = item.rel.isEmpty() ? name : item.rel + QLatin1Char('/') + name;
            const QByteArray encoded = QFile::encodeName(child.path);
            struct stat lst {};
            struct stat cst {};
            if (::lstat(encoded.constData(), &lst) != 0)
                continue; // gone
            if (::stat(encoded.constData(), &cst) != 0) {
                if (S_ISLNK(lst.st_mode) && dangling)
                    dangling(child);
                continue;
            }
            const bool isLink = S_ISLNK(lst.st_mode);
            if (S_ISDIR(cst.st_mode)) {
                child.outsideRoot = outside(item.outsideRoot, encoded, isLink);
                if (isLink) {
                    const QByteArray target = resolvedPath(encoded);
                    if (leadsTooFar(target, realRoot)) {
                        reportSkippedLink(child.path, target);
                        continue;
                    }
                    linked.emplace_back(child, cst);
                } else {
                    folder(child, cst);
                }
            } else if (S_ISREG(cst.st_mode) && file) {
                child.outsideRoot = outside(item.outsideRoot, encoded, isLink);
                child.size = qint64(cst.st_size);
                file(child);
            }
        }
    }
};

} // namespace

FolderWalk::FolderWalk(QString root)
    : m_root(std::move(root))
{
    while (m_root.size() > 1 && m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

bool FolderWalk::isSkippedName(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('~'))
        || (name.size() > 1 && name.startsWith(QLatin1Char('#')) && name.endsWith(QLatin1Char('#')));
}

void FolderWalk::run(const FolderRule &enter, const FileVisit &file, const FileVisit &dangling) const
{
    const QByteArray encoded = QFile::encodeName(m_root);
    struct stat st {};
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    const QByteArray realRoot = resolvedPath(encoded);
    FolderWalker walker{enter, file, dangling, realRoot, WalkFence(realRoot), {}, {}};
    walker.folder(Item{m_root, QString(), 0, false}, st);
    while (!walker.linked.empty()) {
        const auto [item, linkedStat] = walker.linked.front();
        walker.linked.pop_front();
        walker.folder(item, linkedStat);
    }
}

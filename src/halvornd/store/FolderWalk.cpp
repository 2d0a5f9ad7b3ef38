#include "halvornd/store/FolderWalk.h"

#include "halvornd/server/DaemonLog.h"
#include "halvornd/store/ShutdownFlag.h"
#include "halvornd/store/WalkFence.h"
#include "halvornd/store/WalkMemory.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <climits>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>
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

// Whether the link at `path` names another entry of its own folder (no
// slash, not "." nor "..").
bool leadsToSibling(const QByteArray &path)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer);
    if (length <= 0 || length == ssize_t(sizeof buffer))
        return false;
    const QByteArrayView text(buffer, length);
    return !text.contains('/') && text != "." && text != "..";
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

struct DeviceInodeHash
{
    size_t operator()(const std::pair<dev_t, ino_t> &id) const
    {
        return std::hash<ino_t>()(id.second) ^ (std::hash<dev_t>()(id.first) << 1);
    }
};

struct FolderWalker
{
    const FolderWalk::FolderRule &enter;
    const FolderWalk::FileVisit &file;
    WalkMemory *memory;
    QByteArray realRoot;
    WalkFence fence;
    std::unordered_set<std::pair<dev_t, ino_t>, DeviceInodeHash> seen;
    // Linked folders, walked after the folders that really lie in the tree,
    // so that a folder both in the tree and linked is seen under its own path.
    struct Linked
    {
        FolderWalk::Item item;
        QByteArray encoded;
        struct stat st;
    };
    std::deque<Linked> linked;

    static FolderWalk::Item childOf(const FolderWalk::Item &parent, const QString &name)
    {
        FolderWalk::Item child;
        child.path = parent.path + QLatin1Char('/') + name;
        child.rel = parent.rel.isEmpty() ? name : parent.rel + QLatin1Char('/') + name;
        child.outsideRoot = parent.outsideRoot;
        return child;
    }

    // `encoded`: the folder's path as the file system names it.
    void folder(const FolderWalk::Item &item, const QByteArray &encoded, const struct stat &st)
    {
        if (ShutdownFlag::isRaised()) {
            if (memory)
                memory->cutShort();
            return; // the daemon is stopping: no walk holds it up
        }
        if (memory)
            memory->folderMet(encoded, st);
        if (!seen.insert({st.st_dev, st.st_ino}).second)
            return; // a linked folder already walked (or a loop)
        if (const QString why = fence.refusal(encoded, st); !why.isEmpty()) {
            reportSkipped(item.path, why);
            return;
        }
        if (enter && !enter(item))
            return;
        QList<WalkMemory::Entry> entries;
        if (memory && memory->recall(item.path, st, &entries)) {
            for (const WalkMemory::Entry &entry : std::as_const(entries))
                recalledChild(item, entry);
            return;
        }
        const QStringList names = QDir(item.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                | QDir::NoDotAndDotDot,
                                                            QDir::Name);
        for (const QString &name : names)
            if (!FolderWalk::isSkippedName(name))
                listedChild(item, name, memory ? &entries : nullptr);
        if (memory)
            memory->remember(item.path, st, std::move(entries));
    }

    // A name of a folder just listed; what it is goes to `remembered`.
    void listedChild(const FolderWalk::Item &parent, const QString &name, QList<WalkMemory::Entry> *remembered)
    {
        FolderWalk::Item child = childOf(parent, name);
        const QByteArray encoded = QFile::encodeName(child.path);
        struct stat lst {};
        if (::lstat(encoded.constData(), &lst) != 0)
            return; // gone
        if (S_ISLNK(lst.st_mode)) {
            const bool toSibling = remembered && leadsToSibling(encoded);
            if (remembered)
                remembered->append({name, WalkMemory::Kind::Link, toSibling});
            linkChild(child, encoded, toSibling);
        } else if (S_ISDIR(lst.st_mode)) {
            if (remembered)
                remembered->append({name, WalkMemory::Kind::Folder});
            folder(child, encoded, lst);
        } else if (S_ISREG(lst.st_mode)) {
            if (remembered && memory->keepsFile(name))
                remembered->append({name, WalkMemory::Kind::File});
            child.size = qint64(lst.st_size);
            if (file)
                file(child);
        }
    }

    // A name of a folder unchanged since the last walk: links are followed
    // anew, subfolders looked at (they may have changed), files reported.
    void recalledChild(const FolderWalk::Item &parent, const WalkMemory::Entry &entry)
    {
        FolderWalk::Item child = childOf(parent, entry.name);
        if (entry.kind == WalkMemory::Kind::File) {
            child.size = -1;
            if (file)
                file(child);
            return;
        }
        const QByteArray encoded = QFile::encodeName(child.path);
        if (entry.kind == WalkMemory::Kind::Link) {
            linkChild(child, encoded, entry.toSibling);
            return;
        }
        struct stat st {};
        if (::lstat(encoded.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            folder(child, encoded, st);
    }

    // A link: a folder it leads to is walked later (unless it leads too far),
    // a regular file reported; one that leads nowhere is left out.
    void linkChild(FolderWalk::Item &child, const QByteArray &encoded, bool toSibling)
    {
        struct stat st {};
        const bool leads = ::stat(encoded.constData(), &st) == 0;
        if (memory && !toSibling)
            memory->pathMet(encoded, leads ? &st : nullptr);
        if (!leads)
            return; // leads nowhere (yet)
        if (!S_ISDIR(st.st_mode) && !(S_ISREG(st.st_mode) && file))
            return;
        const QByteArray target = child.outsideRoot && S_ISREG(st.st_mode) ? QByteArray() : resolvedPath(encoded);
        if (!child.outsideRoot)
            child.outsideRoot = !liesUnder(target, realRoot);
        if (S_ISREG(st.st_mode)) {
            child.size = qint64(st.st_size);
            file(child);
        } else if (leadsTooFar(target, realRoot)) {
            reportSkippedLink(child.path, target);
        } else {
            linked.push_back({child, encoded, st});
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

void FolderWalk::run(const FolderRule &enter, const FileVisit &file, WalkMemory *memory) const
{
    if (memory)
        memory->begin();
    const QByteArray encoded = QFile::encodeName(m_root);
    struct stat st {};
    const bool exists = ::stat(encoded.constData(), &st) == 0;
    if (!exists || !S_ISDIR(st.st_mode)) {
        if (memory) {
            memory->pathMet(encoded, exists ? &st : nullptr); // until the root appears
            memory->end();
        }
        return;
    }
    const QByteArray realRoot = resolvedPath(encoded);
    FolderWalker walker{enter, file, memory, realRoot, WalkFence(realRoot), {}, {}};
    walker.folder(Item{m_root, QString(), 0, false}, encoded, st);
    while (!walker.linked.empty()) {
        const FolderWalker::Linked next = std::move(walker.linked.front());
        walker.linked.pop_front();
        walker.folder(next.item, next.encoded, next.st);
    }
    if (memory)
        memory->end();
}

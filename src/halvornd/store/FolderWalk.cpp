#include "halvornd/store/FolderWalk.h"

#include "halvornd/server/DaemonLog.h"
#include "halvornd/store/ShutdownFlag.h"
#include "halvornd/store/WalkFence.h"
#include "halvornd/store/WalkMemory.h"
#include "platform/BoundedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <optional>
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

// What a look at one name of a folder found, on a helper thread: lstat
// and, for a link, where it leads.
struct Looked
{
    bool exists = false;
    struct stat lst {};
    // Links only.
    bool toSibling = false;
    bool leads = false;
    struct stat st {};
    QByteArray target; // resolved; empty when not wanted or not resolvable
};

// The names of a folder with their types as the listing gives them.
using Listing = std::vector<std::pair<QString, unsigned char>>;

// Paths handed to BoundedFileAccess: a folder or a link is looked at as a
// folder of its own (a trailing '/'), so that a mount or link whose file
// system stops answering is given up on alone, not the folder that holds
// it; a regular file as a file of its folder, and so is a name whose kind
// the listing did not tell: a file system that does not tell kinds holds
// mostly files on its own device, and one that stops answering is then
// given up on once for the folder, not once for each of its names.
QString keyedAsFolder(const QString &path)
{
    return path + QLatin1Char('/');
}

QString unkeyed(const QString &keyed)
{
    return keyed.endsWith(QLatin1Char('/')) && keyed.size() > 1 ? keyed.chopped(1) : keyed;
}

Looked lookAt(const QString &keyed, bool resolveFiles)
{
    Looked looked;
    const QByteArray encoded = QFile::encodeName(unkeyed(keyed));
    looked.exists = ::lstat(encoded.constData(), &looked.lst) == 0;
    if (!looked.exists || !S_ISLNK(looked.lst.st_mode))
        return looked;
    looked.toSibling = leadsToSibling(encoded);
    looked.leads = ::stat(encoded.constData(), &looked.st) == 0;
    if (looked.leads && (S_ISDIR(looked.st.st_mode) || resolveFiles))
        looked.target = resolvedPath(encoded);
    return looked;
}

// A folder's names, or why it could not be listed now.
struct FolderListing
{
    Listing names;
    int error = 0; // errno of a listing that failed for now (descriptors, memory); 0 otherwise
};

FolderListing listFolder(const QString &keyed)
{
    std::vector<std::pair<QByteArray, unsigned char>> raw;
    DIR *dir = ::opendir(QFile::encodeName(unkeyed(keyed)).constData());
    if (!dir) {
        // Gone, not a folder, or not ours to read: nothing in it. Anything
        // else (short of descriptors or memory, an I/O error) says nothing
        // of what the folder holds.
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES)
            return {};
        return {{}, errno};
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            raw.emplace_back(name.toByteArray(), entry->d_type);
    }
    ::closedir(dir);
    // In byte order, as the walk reports.
    std::sort(raw.begin(), raw.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    FolderListing listing;
    listing.names.reserve(raw.size());
    for (const auto &[bytes, type] : raw)
        if (QString name = QFile::decodeName(bytes); !FolderWalk::isSkippedName(name))
            listing.names.emplace_back(std::move(name), type);
    return listing;
}

// Names a folder that cannot be listed in the log when it starts failing
// (or fails for another reason), and once more when it lists again, not at
// every walk.
void reportListing(const QString &path, int error)
{
    static std::mutex mutex;
    static QHash<QString, int> failing;
    {
        std::lock_guard lock(mutex);
        const auto it = failing.constFind(path);
        if (error == 0 ? it == failing.cend() : (it != failing.cend() && *it == error))
            return;
        if (error == 0)
            failing.remove(path);
        else
            failing.insert(path, error);
    }
    if (error == 0)
        DaemonLog::info(QStringLiteral("store"), QStringLiteral("%1 can be listed again").arg(path));
    else
        DaemonLog::warn(QStringLiteral("store"), QStringLiteral("cannot list %1: %2; keeping what it held")
                                                     .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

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
        bool answers = true;
        if (const QString why = fence.refusal(encoded, st, &answers); !why.isEmpty()) {
            reportSkipped(item.path, why);
            return;
        }
        if (!answers) {
            unanswered(item);
            return;
        }
        if (enter && !enter(item))
            return;
        QList<WalkMemory::Entry> entries;
        if (memory && memory->recall(item.path, st, &entries)) {
            // Files are reported as they are; folders and links looked at anew.
            QStringList toLook;
            for (const WalkMemory::Entry &entry : std::as_const(entries))
                if (entry.kind != WalkMemory::Kind::File)
                    toLook << keyedAsFolder(childOf(item, entry.name).path);
            const auto looks = lookAll(toLook);
            qsizetype looked = 0;
            for (const WalkMemory::Entry &entry : std::as_const(entries)) {
                FolderWalk::Item child = childOf(item, entry.name);
                if (entry.kind == WalkMemory::Kind::File)
                    knownFile(child);
                else
                    recalledChild(child, entry, looks.at(size_t(looked++)));
            }
            return;
        }
        const std::optional<FolderListing> listing =
            BoundedFileAccess::run<FolderListing>(keyedAsFolder(item.path), &listFolder);
        if (!listing) {
            unanswered(item);
            return;
        }
        reportListing(item.path, listing->error);
        if (listing->error != 0) {
            // Not listed for now: what the last walk found stays, and the
            // next walk lists it again.
            unanswered(item);
            return;
        }
        const Listing *const names = &listing->names;
        QStringList toLook;
        for (const auto &[name, type] : *names) {
            const QString path = childOf(item, name).path;
            toLook << (type == DT_REG || type == DT_UNKNOWN ? path : keyedAsFolder(path));
        }
        const auto looks = lookAll(toLook);
        for (size_t i = 0; i < names->size(); ++i)
            listedChild(item, names->at(i), looks.at(i), memory ? &entries : nullptr);
        // A listing where a name did not answer is not trusted: what that
        // name is was only guessed, so the folder is listed again next time.
        // It is kept all the same, for a walk that finds the folder itself
        // not answering to report what it holds.
        if (memory)
            memory->remember(item.path, st, std::move(entries),
                             std::all_of(looks.cbegin(), looks.cend(), [](const auto &looked) { return looked.has_value(); }));
    }

    std::vector<std::optional<Looked>> lookAll(const QStringList &paths) const
    {
        const bool resolveFiles = bool(file);
        return BoundedFileAccess::runEach<Looked>(paths, [resolveFiles](const QString &keyed) {
            return lookAt(keyed, resolveFiles);
        });
    }

    // A file whose name is known but whose size is not (taken from the
    // memory, or not answering now): reported with a size of -1.
    void knownFile(FolderWalk::Item &child) const
    {
        child.size = -1;
        if (file)
            file(child);
    }

    // A folder that did not answer within the bound: what the last walk
    // found in it is reported as it was (files without a size), and the
    // walk is not complete, so that the next one looks again.
    void unanswered(const FolderWalk::Item &item)
    {
        QList<WalkMemory::Entry> entries;
        if (!memory || !memory->recallKept(item.path, &entries))
            return;
        for (const WalkMemory::Entry &entry : std::as_const(entries)) {
            FolderWalk::Item child = childOf(item, entry.name);
            if (entry.kind == WalkMemory::Kind::File || (entry.kind == WalkMemory::Kind::Link && entry.toFile))
                knownFile(child);
            else if (!enter || enter(child))
                unanswered(child);
        }
    }

    // A name of a folder just listed; what it is goes to `remembered`.
    void listedChild(const FolderWalk::Item &parent, const std::pair<QString, unsigned char> &listed,
                     const std::optional<Looked> &looked, QList<WalkMemory::Entry> *remembered)
    {
        const QString &name = listed.first;
        FolderWalk::Item child = childOf(parent, name);
        if (!looked) {
            // Not answering: kept as the last walk saw it, a folder by what it
            // holds, a file (or a link to one) without a size. A name whose
            // kind the listing did not tell is what the last walk found it to be.
            const std::optional<WalkMemory::Entry> kept =
                memory && listed.second != DT_REG ? memory->keptEntry(parent.path, name) : std::nullopt;
            const bool isFile = listed.second == DT_REG
                || (listed.second == DT_UNKNOWN && kept && kept->kind == WalkMemory::Kind::File);
            const bool linkToFile = (listed.second == DT_LNK || listed.second == DT_UNKNOWN) && kept
                && kept->kind == WalkMemory::Kind::Link && kept->toFile;
            if (linkToFile) {
                if (remembered)
                    remembered->append(*kept);
                knownFile(child);
            } else if (isFile) {
                if (remembered && memory->keepsFile(name))
                    remembered->append({name, WalkMemory::Kind::File});
                knownFile(child);
            } else {
                if (remembered)
                    remembered->append({name, listed.second == DT_LNK ? WalkMemory::Kind::Link : WalkMemory::Kind::Folder});
                unanswered(child);
            }
            return;
        }
        if (!looked->exists)
            return; // gone
        const QByteArray encoded = QFile::encodeName(child.path);
        const struct stat &lst = looked->lst;
        if (S_ISLNK(lst.st_mode)) {
            const bool toSibling = remembered && looked->toSibling;
            if (remembered)
                remembered->append({name, WalkMemory::Kind::Link, toSibling, looked->leads && S_ISREG(looked->st.st_mode)});
            linkChild(child, encoded, toSibling, *looked);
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

    // A folder or link of a folder unchanged since the last walk: links are
    // followed anew, subfolders looked at (they may have changed).
    void recalledChild(FolderWalk::Item &child, const WalkMemory::Entry &entry, const std::optional<Looked> &looked)
    {
        if (!looked) {
            if (entry.kind == WalkMemory::Kind::Link && entry.toFile)
                knownFile(child); // kept as last read, as a file that does not answer
            else
                unanswered(child);
            return;
        }
        const QByteArray encoded = QFile::encodeName(child.path);
        if (entry.kind == WalkMemory::Kind::Link) {
            if (looked->exists && S_ISLNK(looked->lst.st_mode)) {
                linkChild(child, encoded, entry.toSibling, *looked);
            } else if (memory && !entry.toSibling) {
                memory->pathMet(encoded, nullptr); // no longer a link: the folder changed
            }
            return;
        }
        if (looked->exists && S_ISDIR(looked->lst.st_mode))
            folder(child, encoded, looked->lst);
    }

    // A link: a folder it leads to is walked later (unless it leads too far),
    // a regular file reported; one that leads nowhere is left out.
    void linkChild(FolderWalk::Item &child, const QByteArray &encoded, bool toSibling, const Looked &looked)
    {
        const struct stat &st = looked.st;
        const bool leads = looked.leads;
        if (memory && !toSibling)
            memory->pathMet(encoded, leads ? &st : nullptr);
        if (!leads)
            return; // leads nowhere (yet)
        if (!S_ISDIR(st.st_mode) && !(S_ISREG(st.st_mode) && file))
            return;
        const QByteArray target = child.outsideRoot && S_ISREG(st.st_mode) ? QByteArray() : looked.target;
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
    const auto rootStat = BoundedFileAccess::run<std::optional<struct stat>>(keyedAsFolder(m_root), [](const QString &keyed) {
        struct stat st {};
        return ::stat(QFile::encodeName(unkeyed(keyed)).constData(), &st) == 0 ? std::optional(st) : std::nullopt;
    });
    const QByteArray realRoot = rootStat && *rootStat ? resolvedPath(encoded) : QByteArray();
    FolderWalker walker{enter, file, memory, realRoot, WalkFence(realRoot), {}, {}};
    if (!rootStat) {
        // The root itself does not answer: what the last walk found stays.
        walker.unanswered(Item{m_root, QString(), 0, false});
        if (memory)
            memory->end();
        return;
    }
    struct stat st {};
    const bool exists = bool(*rootStat);
    if (exists)
        st = **rootStat;
    if (!exists || !S_ISDIR(st.st_mode)) {
        if (memory) {
            memory->pathMet(encoded, exists ? &st : nullptr); // until the root appears
            memory->end();
        }
        return;
    }
    walker.folder(Item{m_root, QString(), 0, false}, encoded, st);
    while (!walker.linked.empty()) {
        const FolderWalker::Linked next = std::move(walker.linked.front());
        walker.linked.pop_front();
        walker.folder(next.item, next.encoded, next.st);
    }
    if (memory)
        memory->end();
}

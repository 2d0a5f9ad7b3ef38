/*
 * Turns folders of .ics files into flat lists of items, each tied to the parsed file it came from.
 * A request lists the folder, or takes the listing kept for the folder's current version, gets the
 * parsed files from the process's shared cache and picks out the items of the store's kind. A
 * search by UID tries the file named after it before that full walk. Files that cannot be used are
 * set aside with a reason, from which the caller learns whether the whole request must fail. A new
 * file is read back through the same cache after it is written.
 */
#include "bridge/IcsFolderStore.h"

#include "bridge/BridgeLog.h"
#include "bridge/IcsFileCache.h"
#include "platform/BoundedFileAccess.h"
#include "bridge/IcsFileEditor.h"
#include "bridge/PimFolderWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {
// The .ics files of a folder, sorted by name. Read with readdir: the entry
// types are known without a stat per file, which the cache makes anyway.
QStringList icsFilesIn(const QString &folder, bool *linked, bool *noDescriptor)
{
    QStringList paths;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    // Only a shortage of descriptors is reported apart; a folder that fails to open for another
    // reason, such as a missing one, gives an empty list.
    if (!dir) {
        *noDescriptor = errno == EMFILE || errno == ENFILE;
        return paths;
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || !name.endsWith(".ics"))
            continue;
        // Some file systems report no entry type, so DT_UNKNOWN passes here and is then treated
        // like a link, since it may be one.
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        if (entry->d_type != DT_REG)
            *linked = true; // a change to what a link leads to is not seen in the folder
        names.append(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting the raw bytes gives the items the same order in every
    // request.
    std::sort(names.begin(), names.end());
    paths.reserve(names.size());
    const QString prefix = folder + QLatin1Char('/');
    for (const QByteArray &name : names)
        paths.append(prefix + QFile::decodeName(name));
    return paths;
}

// Needs a non-null `file`. An item's event pointer leads into the snapshot, which the item's own
// shared pointer keeps alive.
QList<IcsFolderStore::Item> itemsOfFile(const PimCollection *collection,
                                        const std::shared_ptr<const IcsFileSnapshot> &file, const QByteArray &kind)
{
    QList<IcsFolderStore::Item> out;
    if (kind == "VEVENT") {
        for (const CalendarEvent &event : file->events)
            out.append({collection, file, event.component, event.uid, &event});
        return out;
    }
    // Counts just the components whose UID is missing or empty: in a file with the tasks "a",
    // none, none, the second gets fallback 1 and the third fallback 2.
    int withoutUid = 0;
    for (int component : file->document.calendarChildren(kind)) {
        const int uidLine = file->document.firstProperty(component, "UID");
        QString uid = uidLine >= 0 ? file->document.property(uidLine).text() : QString();
        if (uid.isEmpty())
            uid = IcsFileSnapshot::fallbackUid(file->path, ++withoutUid);
        out.append({collection, file, component, uid, nullptr});
    }
    return out;
}
}

// m_unlisted is declared before m_collections, so its default of false is set before the scan can
// write to it; with the two members swapped, the default would overwrite the scan's result.
IcsFolderStore::IcsFolderStore(QString root, QByteArray kind, QString configuredDefault)
    : m_root(std::move(root))
    , m_kind(std::move(kind))
    , m_configuredDefault(std::move(configuredDefault))
    , m_collections(PimCollection::scan(m_root, &m_unlisted))
{
}

QString IcsFolderStore::failure() const
{
    return m_unlisted ? QStringLiteral("Cannot list %1 now: %2; try again").arg(m_root, QString::fromLocal8Bit(std::strerror(EMFILE)))
                      : QString();
}

QJsonArray IcsFolderStore::describe(const QList<SkippedFile> &skipped) const
{
    QJsonArray files;
    const QDir root(m_root);
    for (const SkippedFile &file : skipped)
        files.append(QJsonObject{{QStringLiteral("file"), root.relativeFilePath(file.path)},
                                 {QStringLiteral("reason"), file.reason}});
    return files;
}

QString IcsFolderStore::failureOf(const QList<SkippedFile> &skipped)
{
    for (const SkippedFile &file : skipped)
        if (file.noDescriptor)
            return QStringLiteral("Cannot read %1 now: %2; try again").arg(file.path, file.reason);
    return {};
}

// A configured id that matches nothing falls back to the first collection; null when there are
// none. The pointer leads into m_collections, so it lasts no longer than the store.
const PimCollection *IcsFolderStore::defaultCollection() const
{
    if (!m_configuredDefault.isEmpty())
        if (const PimCollection *configured = PimCollection::findById(m_collections, m_configuredDefault))
            return configured;
    return m_collections.isEmpty() ? nullptr : &m_collections.first();
}

bool IcsFolderStore::items(const PimCollection &collection, QList<Item> &out, QDeadlineTimer deadline,
                           QList<SkippedFile> *skipped) const
{
    IcsFileCache &cache = IcsFileCache::shared();
    // While the folder's version holds, nothing in it changed: its files are
    // what the last request found, without a listing or a stat per file.
    const quint64 version = PimFolderWatch::shared().version(collection.path);
    IcsFileCache::Files files;
    // Version 0 means that no kept listing can be used or stored. The version is taken before the
    // listing, so if the folder changes while it is being read, the result is filed under the
    // older version and the next request lists again.
    if (!version || !cache.listing(collection.path, version, &files)) {
        struct Listing
        {
            QStringList paths;
            bool linked = false;
            bool noDescriptor = false;
        };
        // Bounded: a folder whose file system stopped answering holds only
        // this request, once, and its files are taken as last read.
        const std::optional<Listing> listed =
            BoundedFileAccess::run<Listing>(collection.path + QLatin1Char('/'), [](const QString &folder) {
                Listing listing;
                listing.paths = icsFilesIn(folder.chopped(1), &listing.linked, &listing.noDescriptor);
                return listing;
            });
        // Checked before the cache is asked for files, so a false return leaves `out` as it was.
        if (deadline.hasExpired())
            return false;
        const QStringList paths = listed ? listed->paths : QStringList();
        const bool linked = listed && listed->linked;
        const bool noDescriptor = listed && listed->noDescriptor;
        if (noDescriptor) {
            // Not listed for want of a descriptor: its files are not known.
            if (skipped)
                skipped->append({collection.path, QString::fromLocal8Bit(std::strerror(EMFILE)), true});
            // True with no items added: the entry marked noDescriptor is what lets failureOf()
            // turn the reply into a failure.
            return true;
        }
        if (!listed) {
            // Not listed now: the folder's files as last read.
            files = cache.keptIn(collection.path);
        } else {
            files = cache.getAll(paths);
            cache.prune(collection.path, paths);
        }
        // A file taken as last read because it did not answer is looked at
        // again by the next request.
        const bool allRead = std::none_of(files.begin(), files.end(), [](const auto &file) {
            return file && (file->noDescriptor || !BoundedFileAccess::answers(file->path));
        });
        // A listing is kept only if the folder's version can vouch for all of it; a single
        // symbolic link is enough to have the folder listed anew by the next request.
        if (version && listed && !linked && allRead)
            cache.keepListing(collection.path, version, files);
    }
    out.reserve(out.size() + qsizetype(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const std::shared_ptr<const IcsFileSnapshot> &file = files[i];
        if (!file)
            continue;
        // Set aside before the error check, so that a passing shortage is not logged as an
        // unreadable file.
        if (file->noDescriptor) {
            if (skipped)
                skipped->append({file->path, file->error, true});
            continue;
        }
        if (!file->error.isEmpty()) {
            BridgeLog::writeOncePerFileVersion(file->path, QStringLiteral("Skipping unreadable calendar file %1: %2")
                                                               .arg(file->path, file->error));
            if (skipped)
                skipped->append({file->path, file->error});
            continue;
        }
        out += itemsOfFile(&collection, file, m_kind);
    }
    return true;
}

QList<IcsFolderStore::Item> IcsFolderStore::findByUid(const QString &uid) const
{
    for (const PimCollection &collection : m_collections) {
        // The usual file name first: <uid>.ics.
        if (!uid.contains(QLatin1Char('/')) && !uid.startsWith(QLatin1Char('.'))) {
            // A slash would lead out of the folder, and a leading dot names a file the listing
            // ignores, so such UIDs get only the full search.
            const QString path = QDir(collection.path).filePath(uid + QStringLiteral(".ics"));
            if (const auto file = IcsFileCache::shared().get(path); file && file->error.isEmpty()) {
                QList<Item> found;
                for (const Item &item : itemsOfFile(&collection, file, m_kind))
                    if (item.uid == uid)
                        found.append(item);
                // The name is only a hint: if <uid>.ics holds other UIDs, the whole collection is
                // searched next.
                if (!found.isEmpty())
                    return found;
            }
        }
        QList<Item> all;
        items(collection, all);
        QList<Item> found;
        for (const Item &item : all)
            if (item.uid == uid)
                found.append(item);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

bool IcsFolderStore::addItem(const PimCollection &collection, const QByteArray &fileBytes, const QString &uid,
                             Item *written, QString *error) const
{
    const QString path = QDir(collection.path).filePath(uid + QStringLiteral(".ics"));
    if (!IcsFileEditor::create(path, fileBytes, error, m_root))
        return false;
    auto file = IcsFileCache::shared().get(path);
    // Written, but its folder did not answer the look that followed (a
    // network folder that stopped answering just then): the file is in
    // place, and what it holds is what was written.
    if (!file || file->notAnswering)
        file = std::make_shared<const IcsFileSnapshot>(IcsFileSnapshot::fromBytes(path, fileBytes, {}));
    const QList<Item> items = itemsOfFile(&collection, file, m_kind);
    // Also the case when the bytes hold nothing of m_kind, such as a VTODO given to a VEVENT
    // store; the file is already in place by then.
    if (items.isEmpty()) {
        *error = QStringLiteral("the new file cannot be read back");
        return false;
    }
    *written = items.first();
    return true;
}

QList<IcsFolderStore::Item> IcsFolderStore::reread(const Item &before)
{
    const auto file = IcsFileCache::shared().get(before.file->path);
    if (!file)
        return {};
    // Component numbers belong to the document they were read from, so the kind is looked up in
    // the old snapshot, not the new one. Items with an event need no lookup, and their document
    // may be empty.
    const QByteArray kind = before.event ? QByteArray("VEVENT") : before.file->document.component(before.component).name;
    QList<Item> found;
    for (const Item &item : itemsOfFile(before.collection, file, kind))
        if (item.uid == before.uid)
            found.append(item);
    return found;
}

#include "bridge/IcsFolderStore.h"

#include "bridge/BridgeLog.h"
#include "bridge/IcsFileCache.h"
#include "bridge/IcsFileEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>

namespace {
// The .ics files of a folder, sorted by name. Read with readdir: the entry
// types are known without a stat per file, which the cache makes anyway.
QStringList icsFilesIn(const QString &folder)
{
    QStringList paths;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return paths;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || !name.endsWith(".ics"))
            continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    paths.reserve(names.size());
    const QString prefix = folder + QLatin1Char('/');
    for (const QByteArray &name : names)
        paths.append(prefix + QFile::decodeName(name));
    return paths;
}

QList<IcsFolderStore::Item> itemsOfFile(const PimCollection *collection,
                                        const std::shared_ptr<const IcsFileSnapshot> &file, const QByteArray &kind)
{
    QList<IcsFolderStore::Item> out;
    if (kind == "VEVENT") {
        for (const CalendarEvent &event : file->events)
            out.append({collection, file, event.component, event.uid, &event});
        return out;
    }
    const QString baseName = QFileInfo(file->path).completeBaseName();
    for (int component : file->document.calendarChildren(kind)) {
        const int uidLine = file->document.firstProperty(component, "UID");
        QString uid = uidLine >= 0 ? file->document.property(uidLine).text() : QString();
        if (uid.isEmpty())
            uid = baseName;
        out.append({collection, file, component, uid, nullptr});
    }
    return out;
}
}

IcsFolderStore::IcsFolderStore(QString root, QByteArray kind, QString configuredDefault)
    : m_root(std::move(root))
    , m_kind(std::move(kind))
    , m_configuredDefault(std::move(configuredDefault))
    , m_collections(PimCollection::scan(m_root))
{
}

const PimCollection *IcsFolderStore::defaultCollection() const
{
    if (!m_configuredDefault.isEmpty())
        if (const PimCollection *configured = PimCollection::findById(m_collections, m_configuredDefault))
            return configured;
    return m_collections.isEmpty() ? nullptr : &m_collections.first();
}

bool IcsFolderStore::items(const PimCollection &collection, QList<Item> &out, QDeadlineTimer deadline) const
{
    const QStringList paths = icsFilesIn(collection.path);
    if (deadline.hasExpired())
        return false;
    IcsFileCache &cache = IcsFileCache::shared();
    const auto files = cache.getAll(paths);
    out.reserve(out.size() + qsizetype(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const std::shared_ptr<const IcsFileSnapshot> &file = files[i];
        if (!file)
            continue;
        if (!file->error.isEmpty()) {
            BridgeLog::writeOncePerFileVersion(file->path, QStringLiteral("Skipping unreadable calendar file %1: %2")
                                                               .arg(file->path, file->error));
            continue;
        }
        out += itemsOfFile(&collection, file, m_kind);
    }
    cache.prune(collection.path, paths);
    return true;
}

QList<IcsFolderStore::Item> IcsFolderStore::findByUid(const QString &uid) const
{
    for (const PimCollection &collection : m_collections) {
        // The usual file name first: <uid>.ics.
        if (!uid.contains(QLatin1Char('/')) && !uid.startsWith(QLatin1Char('.'))) {
            const QString path = QDir(collection.path).filePath(uid + QStringLiteral(".ics"));
            if (const auto file = IcsFileCache::shared().get(path); file && file->error.isEmpty()) {
                QList<Item> found;
                for (const Item &item : itemsOfFile(&collection, file, m_kind))
                    if (item.uid == uid)
                        found.append(item);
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
    const auto file = IcsFileCache::shared().get(path);
    const QList<Item> items = file ? itemsOfFile(&collection, file, m_kind) : QList<Item>();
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
    const QByteArray kind = before.event ? QByteArray("VEVENT") : before.file->document.component(before.component).name;
    QList<Item> found;
    for (const Item &item : itemsOfFile(before.collection, file, kind))
        if (item.uid == before.uid)
            found.append(item);
    return found;
}

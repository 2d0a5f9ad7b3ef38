#include "bridge/IcsFolderStore.h"

#include "bridge/BridgeLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void logSkipped(const QString &path, const QString &why)
{
    BridgeLog::writeOncePerFileVersion(path, QStringLiteral("Skipping unreadable calendar file %1: %2").arg(path, why));
}
}

IcsFolderStore::IcsFolderStore(QString root, icalcomponent_kind kind, QString configuredDefault)
    : m_root(std::move(root))
    , m_kind(kind)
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

bool IcsFolderStore::isUsable(icalcomponent *component, QString *why) const
{
    if (m_kind == ICAL_VEVENT_COMPONENT) {
        const icaltimetype start = icalcomponent_get_dtstart(component);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
            *why = QStringLiteral("event without a valid DTSTART");
            return false;
        }
    }
    return true;
}

std::shared_ptr<IcsFile> IcsFolderStore::loadFile(const QString &path) const
{
    QString why;
    std::shared_ptr<IcsFile> file = IcsFile::load(path, &why);
    if (!file) {
        logSkipped(path, why);
        return nullptr;
    }
    const QList<icalcomponent *> wanted = file->components(m_kind);
    for (icalcomponent *component : wanted) {
        if (!isUsable(component, &why)) {
            logSkipped(path, why);
            return nullptr;
        }
    }
    if (wanted.isEmpty() && file->components(ICAL_VEVENT_COMPONENT).isEmpty()
        && file->components(ICAL_VTODO_COMPONENT).isEmpty()
        && file->components(ICAL_VJOURNAL_COMPONENT).isEmpty()) {
        logSkipped(path, QStringLiteral("no event or task in the file"));
        return nullptr;
    }
    return file;
}

bool IcsFolderStore::items(const PimCollection &collection, QList<Item> &out, QDeadlineTimer deadline) const
{
    const QDir dir(collection.path);
    const QStringList names = dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (deadline.hasExpired())
            return false;
        std::shared_ptr<IcsFile> file = loadFile(dir.filePath(name));
        if (!file)
            continue;
        for (icalcomponent *component : file->components(m_kind))
            out.append(Item{&collection, file, component, file->uidOf(component)});
    }
    return true;
}

QList<IcsFolderStore::Item> IcsFolderStore::findByUid(const QString &uid) const
{
    for (const PimCollection &collection : m_collections) {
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

bool IcsFolderStore::addItem(const PimCollection &collection, icalcomponent *component, const QString &uid,
                             std::shared_ptr<IcsFile> *written, QString *error) const
{
    const QString path = QDir(collection.path).filePath(uid + QStringLiteral(".ics"));
    if (QFileInfo::exists(path)) {
        icalcomponent_free(component);
        *error = QStringLiteral("an item with this identifier exists already");
        return false;
    }
    std::shared_ptr<IcsFile> file = IcsFile::create(path);
    icalcomponent_add_component(file->calendar(), component);
    if (!file->save(error))
        return false;
    if (written)
        *written = file;
    return true;
}

bool IcsFolderStore::removeItems(const QList<Item> &items, QString *error) const
{
    QList<std::shared_ptr<IcsFile>> files;
    for (const Item &item : items) {
        if (!files.contains(item.file))
            files.append(item.file);
        icalcomponent_remove_component(item.file->calendar(), item.component);
        icalcomponent_free(item.component);
    }
    for (const std::shared_ptr<IcsFile> &file : files) {
        const bool empty = file->components(ICAL_VEVENT_COMPONENT).isEmpty()
            && file->components(ICAL_VTODO_COMPONENT).isEmpty()
            && file->components(ICAL_VJOURNAL_COMPONENT).isEmpty();
        if (!empty) {
            if (!file->save(error))
                return false;
            continue;
        }
        QFile gone(file->path());
        if (!gone.remove()) {
            *error = gone.errorString();
            return false;
        }
    }
    return true;
}

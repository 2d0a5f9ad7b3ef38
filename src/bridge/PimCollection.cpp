#include "bridge/PimCollection.h"

#include "platform/BoundedFileAccess.h"
#include "platform/RegularFile.h"

#include "bridge/PimFolderWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <atomic>
#include <memory>
#include <mutex>

namespace {
QString firstLine(const QString &path)
{
    QFile file(path);
    if (!RegularFile::open(file))
        return {};
    return QString::fromUtf8(file.read(4096)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString normalizedColor(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? QLatin1Char('#') + match.captured(1).toUpper() : QString();
}
}

QList<PimCollection> PimCollection::scan(const QString &root, bool *noDescriptor)
{
    // Kept per root with the versions its folders had when read: a request
    // reads again only the folders that changed since (and lists the root
    // again only when its entries changed), not every folder every time.
    // Each root has a lock of its own: a folder of one root that is slow to
    // answer holds no scan of another.
    struct Scan
    {
        std::mutex mutex;
        quint64 rootVersion = 0;
        QList<PimCollection> collections;
        QList<quint64> versions;
    };
    static std::mutex scansMutex;
    static QHash<QString, std::shared_ptr<Scan>> scans;

    PimFolderWatch &watch = PimFolderWatch::shared();
    const quint64 rootVersion = watch.version(root);
    std::shared_ptr<Scan> scan;
    {
        std::lock_guard lock(scansMutex);
        std::shared_ptr<Scan> &entry = scans[root];
        if (!entry)
            entry = std::make_shared<Scan>();
        scan = entry;
    }
    std::lock_guard lock(scan->mutex);
    Scan &kept = *scan;
    if (!rootVersion || kept.rootVersion != rootVersion) {
        // What was known of each folder stays for one that does not answer now.
        const QList<PimCollection> before = kept.collections;
        kept.rootVersion = rootVersion;
        kept.collections.clear();
        kept.versions.clear();
        // QDir says nothing when the listing fails: open it first.
        if (DIR *probe = ::opendir(QFile::encodeName(root).constData())) {
            ::closedir(probe);
        } else if (errno == EMFILE || errno == ENFILE) {
            kept.rootVersion = 0;
            if (noDescriptor)
                *noDescriptor = true;
            return {};
        }
        const QDir dir(root);
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            PimCollection collection;
            collection.id = entry.fileName();
            collection.path = entry.absoluteFilePath();
            if (const PimCollection *known = findById(before, collection.id))
                collection = *known;
            kept.versions.append(watch.version(collection.path)); // before the folder is read
            collection.readFolder();
            kept.collections.append(collection);
        }
        return kept.collections;
    }
    QStringList paths;
    paths.reserve(kept.collections.size());
    for (const PimCollection &collection : kept.collections)
        paths.append(collection.path);
    const QList<quint64> versions = watch.versions(paths);
    for (qsizetype i = 0; i < kept.collections.size(); ++i) {
        const quint64 version = versions.at(i);
        if (version && version == kept.versions.at(i))
            continue;
        kept.versions[i] = version;
        kept.collections[i].readFolder();
    }
    return kept.collections;
}

namespace {
std::atomic<quint64> folderReads{0};
}

quint64 PimCollection::foldersRead()
{
    return folderReads.load();
}

void PimCollection::readFolder()
{
    ++folderReads;
    struct Read
    {
        QString title;
        QString color;
        bool writable = false;
    };
    // Bounded, as every look at a collection's files: a folder on a network
    // mount that stopped answering keeps what was last read of it (its name
    // for a title at first) and holds no request.
    const std::optional<Read> read = BoundedFileAccess::run<Read>(path + QLatin1Char('/'), [](const QString &folder) {
        const QDir dir(folder);
        return Read{firstLine(dir.filePath(QStringLiteral("displayname"))),
                    normalizedColor(firstLine(dir.filePath(QStringLiteral("color")))), QFileInfo(folder).isWritable()};
    });
    if (read) {
        title = read->title.isEmpty() ? id : read->title;
        color = read->color;
        writable = read->writable;
    } else if (title.isEmpty()) {
        title = id;
    }
}

const PimCollection *PimCollection::findByTitle(const QList<PimCollection> &collections, const QString &name)
{
    const QString wanted = name.toLower();
    for (const PimCollection &collection : collections)
        if (collection.title.toLower() == wanted)
            return &collection;
    return nullptr;
}

const PimCollection *PimCollection::findById(const QList<PimCollection> &collections, const QString &id)
{
    for (const PimCollection &collection : collections)
        if (collection.id == id)
            return &collection;
    return nullptr;
}

bool PimCollection::ensureOne(const QString &root, const QString &id, const QString &title)
{
    if (!scan(root).isEmpty())
        return true;
    QDir dir(root);
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')) || !dir.mkpath(id))
        return false;
    QSaveFile file(dir.filePath(id + QStringLiteral("/displayname")));
    const QByteArray text = title.toUtf8() + '\n';
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

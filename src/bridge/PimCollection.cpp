#include "bridge/PimCollection.h"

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
    struct Scan
    {
        quint64 rootVersion = 0;
        QList<PimCollection> collections;
        QList<quint64> versions;
    };
    static std::mutex mutex;
    static QHash<QString, Scan> scans;

    PimFolderWatch &watch = PimFolderWatch::shared();
    const quint64 rootVersion = watch.version(root);
    std::lock_guard lock(mutex);
    Scan &kept = scans[root];
    if (!rootVersion || kept.rootVersion != rootVersion) {
        kept = Scan();
        kept.rootVersion = rootVersion;
        // QDir says nothing when the listing fails: open it first.
        if (DIR *probe = ::opendir(QFile::encodeName(root).constData())) {
            ::closedir(probe);
        } else if (errno == EMFILE || errno == ENFILE) {
            scans.remove(root);
            if (noDescriptor)
                *noDescriptor = true;
            return {};
        }
        const QDir dir(root);
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            PimCollection collection;
            collection.id = entry.fileName();
            collection.path = entry.absoluteFilePath();
            kept.versions.append(watch.version(collection.path)); // before the folder is read
            collection.readFolder();
            kept.collections.append(collection);
        }
        QList<PimCollection> result = kept.collections;
        if (!rootVersion)
            scans.remove(root);
        return result;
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
    const QDir dir(path);
    title = firstLine(dir.filePath(QStringLiteral("displayname")));
    if (title.isEmpty())
        title = id;
    color = normalizedColor(firstLine(dir.filePath(QStringLiteral("color"))));
    writable = QFileInfo(path).isWritable();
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

#include "bridge/PimCollection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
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

QList<PimCollection> PimCollection::scan(const QString &root)
{
    QList<PimCollection> result;
    const QDir dir(root);
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        PimCollection collection;
        collection.id = entry.fileName();
        collection.path = entry.absoluteFilePath();
        collection.title = firstLine(dir.filePath(collection.id + QStringLiteral("/displayname")));
        if (collection.title.isEmpty())
            collection.title = collection.id;
        collection.color = normalizedColor(firstLine(dir.filePath(collection.id + QStringLiteral("/color"))));
        collection.writable = entry.isWritable();
        result.append(collection);
    }
    return result;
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

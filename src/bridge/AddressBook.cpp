#include "bridge/AddressBook.h"

#include "platform/RegularFile.h"

#include "bridge/BridgeLog.h"
#include "bridge/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void logSkippedCard(const QString &path, const QString &why)
{
    BridgeLog::writeOncePerFileVersion(path, QStringLiteral("Skipping unreadable contact file %1: %2").arg(path, why));
}

void loadFolder(const QString &root, const QString &folder, QList<VCard> &cards,
                QList<AddressBook::SkippedFile> *skipped)
{
    const QDir dir(folder);
    auto skip = [&](const QFileInfo &info, const QString &why) {
        logSkippedCard(info.absoluteFilePath(), why);
        if (skipped)
            skipped->append({QDir(root).relativeFilePath(info.absoluteFilePath()), why});
    };
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name)) {
        if (info.size() > AddressBook::maxBytes) {
            skip(info, QStringLiteral("the file is larger than %1 MiB").arg(AddressBook::maxBytes / (1024 * 1024)));
            continue;
        }
        QFile file(info.absoluteFilePath());
        QString why;
        if (!RegularFile::open(file, &why)) {
            skip(info, why);
            continue;
        }
        // At most the cap, even when the file grew since it was listed.
        const QList<VCard> read = VCardReader::parse(file.read(AddressBook::maxBytes), info.completeBaseName(), &why);
        if (read.isEmpty())
            skip(info, why);
        cards += read;
    }
}
}

QList<VCard> AddressBook::load(const QString &root, QList<SkippedFile> *skipped)
{
    QList<VCard> cards;
    loadFolder(root, root, cards, skipped);
    const QDir dir(root);
    for (const QString &book : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        loadFolder(root, dir.filePath(book), cards, skipped);
    return cards;
}

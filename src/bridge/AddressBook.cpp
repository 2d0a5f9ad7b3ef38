#include "bridge/AddressBook.h"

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

void loadFolder(const QString &folder, QList<VCard> &cards)
{
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            logSkippedCard(info.absoluteFilePath(), file.errorString());
            continue;
        }
        QString why;
        const QList<VCard> read = VCardReader::parse(file.readAll(), info.completeBaseName(), &why);
        if (read.isEmpty())
            logSkippedCard(info.absoluteFilePath(), why);
        cards += read;
    }
}
}

QList<VCard> AddressBook::load(const QString &root)
{
    QList<VCard> cards;
    loadFolder(root, cards);
    const QDir dir(root);
    for (const QString &book : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        loadFolder(dir.filePath(book), cards);
    return cards;
}

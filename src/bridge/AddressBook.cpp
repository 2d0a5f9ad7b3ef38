#include "bridge/AddressBook.h"

#include "platform/RegularFile.h"

#include "bridge/BridgeLog.h"
#include "bridge/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {
void logSkippedCard(const QString &path, const QString &why)
{
    BridgeLog::writeOncePerFileVersion(path, QStringLiteral("Skipping unreadable contact file %1: %2").arg(path, why));
}

// Whether `folder` could be opened for listing; QDir says nothing when it
// cannot. A folder that is missing or unreadable lists as empty, as before;
// only a want of descriptors is told.
bool outOfDescriptors(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir) {
        ::closedir(dir);
        return false;
    }
    return errno == EMFILE || errno == ENFILE;
}

// False when a folder or file of it could not be opened for want of a
// descriptor (named in `skipped`): what was read is then not all of it.
bool loadFolder(const QString &root, const QString &folder, QList<VCard> &cards,
                QList<AddressBook::SkippedFile> *skipped)
{
    const QDir dir(folder);
    auto skip = [&](const QString &path, const QString &why, bool noDescriptor) {
        if (!noDescriptor)
            logSkippedCard(path, why);
        if (skipped)
            skipped->append({noDescriptor ? path : QDir(root).relativeFilePath(path), why, noDescriptor});
    };
    if (outOfDescriptors(folder)) {
        skip(dir.absolutePath(), QString::fromLocal8Bit(std::strerror(EMFILE)), true);
        return false;
    }
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name)) {
        if (info.size() > AddressBook::maxBytes) {
            skip(info.absoluteFilePath(),
                 QStringLiteral("the file is larger than %1 MiB").arg(AddressBook::maxBytes / (1024 * 1024)), false);
            continue;
        }
        QFile file(info.absoluteFilePath());
        QString why;
        if (!RegularFile::open(file, &why)) {
            const bool noDescriptor = errno == EMFILE || errno == ENFILE;
            skip(info.absoluteFilePath(), why, noDescriptor);
            if (noDescriptor)
                return false;
            continue;
        }
        // At most the cap, even when the file grew since it was listed.
        const QList<VCard> read = VCardReader::parse(file.read(AddressBook::maxBytes), info.completeBaseName(), &why);
        if (read.isEmpty())
            skip(info.absoluteFilePath(), why, false);
        cards += read;
    }
    return true;
}
}

QList<VCard> AddressBook::load(const QString &root, QList<SkippedFile> *skipped)
{
    QList<VCard> cards;
    if (!loadFolder(root, root, cards, skipped))
        return cards;
    const QDir dir(root);
    for (const QString &book : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!loadFolder(root, dir.filePath(book), cards, skipped))
            break;
    return cards;
}

QString AddressBook::failureOf(const QList<SkippedFile> &skipped)
{
    for (const SkippedFile &file : skipped)
        if (file.noDescriptor)
            return QStringLiteral("Cannot read %1 now: %2; try again").arg(file.path, file.reason);
    return {};
}

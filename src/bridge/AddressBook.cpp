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
#include <fcntl.h>
#include <sys/stat.h>

namespace {
void logSkippedCard(const QString &path, const QString &why)
{
    BridgeLog::writeOncePerFileVersion(path, QStringLiteral("Skipping unreadable contact file %1: %2").arg(path, why));
}

// What a folder holds that the address book reads: its .vcf files (any
// case) and its folders, links followed, hidden names left out, each in name
// order. Listed through the one descriptor the folder was opened with, and
// closed before any file is read (a read with one descriptor to spare
// still reads every file): a look whether the folder opens, followed by a
// listing that opens it again, answers an empty listing when something else
// takes the last descriptor in between.
struct FolderListing
{
    int error = 0; // errno of the opening or the listing; 0 when it was whole
    QStringList cards;
    QStringList folders;
};

FolderListing listFolder(const QString &folder)
{
    FolderListing out;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        out.error = errno;
        return out;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            out.error = errno;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0)
            continue; // a dangling link, or gone since
        const QString name = QFile::decodeName(entry->d_name);
        if (S_ISDIR(st.st_mode))
            out.folders << name;
        else if (S_ISREG(st.st_mode) && name.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive))
            out.cards << name;
    }
    ::closedir(dir);
    out.cards.sort();
    out.folders.sort();
    return out;
}

// A folder that is missing or unreadable lists as empty; one that could not
// be opened or listed whole otherwise (no descriptor, a read error) leaves
// the cards incomplete, which fails the request.
bool listingIncomplete(const FolderListing &listing)
{
    return listing.error != 0 && listing.error != ENOENT && listing.error != EACCES && listing.error != ENOTDIR;
}

// False when a folder or file of it could not be opened for want of a
// descriptor (named in `skipped`): what was read is then not all of it.
bool loadFolder(const QString &root, const QString &folder, const FolderListing &listing, QList<VCard> &cards,
                QList<AddressBook::SkippedFile> *skipped)
{
    const QDir dir(folder);
    auto skip = [&](const QString &path, const QString &why, bool noDescriptor) {
        if (!noDescriptor)
            logSkippedCard(path, why);
        if (skipped)
            skipped->append({noDescriptor ? path : QDir(root).relativeFilePath(path), why, noDescriptor});
    };
    if (listingIncomplete(listing)) {
        skip(dir.absolutePath(), QString::fromLocal8Bit(std::strerror(listing.error)), true);
        return false;
    }
    for (const QString &name : listing.cards) {
        const QString path = dir.absoluteFilePath(name);
        QFile file(path);
        QString why;
        if (!RegularFile::open(file, &why)) {
            const bool noDescriptor = errno == EMFILE || errno == ENFILE;
            skip(path, why, noDescriptor);
            if (noDescriptor)
                return false;
            continue;
        }
        if (file.size() > AddressBook::maxBytes) {
            skip(path, QStringLiteral("the file is larger than %1 MiB").arg(AddressBook::maxBytes / (1024 * 1024)), false);
            continue;
        }
        // At most the cap, even when the file grew since it was opened, in
        // room made for what the file holds (asking the file for the cap at
        // once would set aside the whole cap for every small card).
        QByteArray bytes;
        if (!RegularFile::readFrom(file.handle(), &bytes, AddressBook::maxBytes)) {
            skip(path, QString::fromLocal8Bit(std::strerror(errno)), false);
            continue;
        }
        bytes.truncate(AddressBook::maxBytes);
        const QList<VCard> read = VCardReader::parse(bytes, QFileInfo(name).completeBaseName(), &why);
        if (read.isEmpty())
            skip(path, why, false);
        cards += read;
    }
    return true;
}
}

QList<VCard> AddressBook::load(const QString &root, QList<SkippedFile> *skipped)
{
    QList<VCard> cards;
    const FolderListing top = listFolder(root);
    if (!loadFolder(root, root, top, cards, skipped))
        return cards;
    const QDir dir(root);
    for (const QString &book : top.folders) {
        const QString folder = dir.filePath(book);
        if (!loadFolder(root, folder, listFolder(folder), cards, skipped))
            break;
    }
    return cards;
}

QString AddressBook::failureOf(const QList<SkippedFile> &skipped)
{
    for (const SkippedFile &file : skipped)
        if (file.noDescriptor)
            return QStringLiteral("Cannot read %1 now: %2; try again").arg(file.path, file.reason);
    return {};
}

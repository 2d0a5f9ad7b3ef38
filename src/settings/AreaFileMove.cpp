/*
 * Moves the contents of one folder into another by renaming its top-level entries, and undoes the
 * finished renames when one fails. run looks for name clashes before it changes anything, and
 * returns an empty string on success or else the text to show.
 */
#include "settings/AreaFileMove.h"

#include "base/L.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

QStringList areaMoveEntries(const QString &folder)
{
    // Hidden brings in dot files and System brings in broken links, which would otherwise be left
    // behind.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// rename(2) that refuses to replace an existing name.
bool areaMoveRename(const QString &from, const QString &to, QString *error)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return true;
    *error = QFileInfo(from).fileName() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

bool AreaFileMove::hasEntries(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && !areaMoveEntries(folder).isEmpty();
}

QString AreaFileMove::run(const QString &from, const QString &to)
{
    const QString source = QDir::cleanPath(from);
    const QString target = QDir::cleanPath(to);
    // The added slash keeps siblings apart: "/a/work2" does not lie inside "/a/work".
    if (target == source || target.startsWith(source + u'/'))
        return L::Settings::moveIntoItself();
    const QStringList entries = areaMoveEntries(source);
    // exists() follows links and is false for a broken one, so isSymLink has to catch a name taken
    // that way.
    for (const QString &entry : entries)
        if (QFileInfo::exists(target + u'/' + entry) || QFileInfo(target + u'/' + entry).isSymLink())
            return L::Settings::moveNameTaken(entry);
    if (!QDir().mkpath(target))
        return QDir::toNativeSeparators(target) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));

    QStringList moved;
    QString error;
    for (const QString &entry : entries) {
        if (!areaMoveRename(source + u'/' + entry, target + u'/' + entry, &error)) {
            // Put back what had moved, newest first.
            for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
                QString ignored;
                areaMoveRename(target + u'/' + *it, source + u'/' + *it, &ignored);
            }
            return error;
        }
        moved.append(entry);
    }
    // rmdir removes only an empty folder, so an entry that appeared in the meantime stays where it
    // is.
    QDir().rmdir(source);
    return {};
}

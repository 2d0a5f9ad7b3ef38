/*
 * Classifies a path from what the file system holds now, climbing from a missing path to its
 * nearest existing parent.
 */
#include "platform/FolderPlacement.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

bool FolderPlacement::mayWriteInto(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

FolderPlacement FolderPlacement::of(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return {info.isDir() ? Kind::existingFolder : Kind::notAFolder, {}};
    QString parent = path;
    while (!QFileInfo::exists(parent)) {
        const QString up = QFileInfo(parent).path();
        // The root is its own parent, which ends the climb.
        if (up == parent)
            break;
        parent = up;
    }
    // Tested before the rights, since a writable executable file would pass them too.
    if (!QFileInfo(parent).isDir())
        return {Kind::parentNotAFolder, parent};
    if (!mayWriteInto(parent))
        return {Kind::parentNotWritable, parent};
    return {Kind::creatable, parent};
}

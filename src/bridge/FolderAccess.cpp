/*
 * Derives a permission-style status from the folder's state on disk, afresh on each call, and lets
 * a request create a missing folder before judging it by that same status.
 */
#include "bridge/FolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

FolderAccess::Status FolderAccess::status(const QString &root)
{
    const QFileInfo info(root);
    if (!info.exists())
        return NotDetermined;
    const QByteArray path = QFile::encodeName(root);
    // Creating entries in a directory takes search permission as well as write, hence X_OK.
    if (!info.isDir() || ::access(path.constData(), R_OK | W_OK | X_OK) != 0)
        return Denied;
    return Authorized;
}

bool FolderAccess::request(const QString &root, QString *reason)
{
    if (status(root) == NotDetermined) {
        if (!QDir().mkpath(root)) {
            if (reason)
                *reason = QStringLiteral("cannot create %1").arg(root);
            return false;
        }
        // Reached only for a folder just created: an existing one keeps its mode, as do parents
        // mkpath made.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Read again, since the folder may be new by now.
    if (status(root) == Authorized)
        return true;
    if (reason)
        *reason = QStringLiteral("%1 is not a folder this user can read and write").arg(root);
    return false;
}

QString FolderAccess::statusText(int status)
{
    switch (status) {
    case NotDetermined: return QStringLiteral("Not Determined");
    case Restricted: return QStringLiteral("Restricted");
    case Denied: return QStringLiteral("Denied");
    case Authorized: return QStringLiteral("Authorized");
    default: return QStringLiteral("Unknown");
    }
}

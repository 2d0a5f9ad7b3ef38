/*
 * Finds the folder for a kind of data from the bridge's settings, tells whether this user can use
 * it, and creates it on request. Nothing is cached: root() reads the settings file and status()
 * asks the file system at each call, so a later call sees changes. The path from root() is what
 * the other two take.
 */
#include "platform/PimFolderAccess.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace {
QJsonObject bridgeSettings()
{
    // A file that cannot be opened, does not parse or holds something other than an object gives
    // empty settings, so root() uses its default folders.
    QFile file(QDir::home().filePath(QStringLiteral(".config/halvorn/bridge.json")));
    if (!RegularFile::open(file))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}
} // namespace

QString PimFolderAccess::root(Kind kind)
{
    QString key;
    QString fallback;
    switch (kind) {
    case Kind::Calendars:
        key = QStringLiteral("calendars_root");
        fallback = QStringLiteral(".local/share/halvorn/calendars");
        break;
    case Kind::Reminders:
        key = QStringLiteral("reminders_root");
        fallback = QStringLiteral(".local/share/halvorn/reminders");
        break;
    case Kind::Contacts:
        key = QStringLiteral("contacts_root");
        fallback = QStringLiteral(".local/share/halvorn/contacts");
        break;
    }
    // The same reading as halvorn-bridge's, so both agree on the folder.
    QString path = bridgeSettings().value(key).toString();
    if (path.isEmpty())
        return QDir::cleanPath(QDir::home().filePath(fallback));
    // mid(1) drops the tilde and keeps the slash: "~/cal" becomes the home path plus "/cal".
    // "~name/cal" is not expanded and is taken as a folder under home.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QDir::home().absoluteFilePath(path));
}

PimFolderAccess::Status PimFolderAccess::status(const QString &root)
{
    const QFileInfo info(root);
    // exists() follows links, so a dangling link looks missing; the link test makes it Denied, and
    // request() then does not try to create a folder there.
    if (!info.exists() && !info.isSymLink())
        return Status::NotDetermined;
    // access(2) asks the kernel, so it answers for this user, ACLs and
    // read-only mounts included, which the permission bits alone do not.
    const QByteArray path = QFile::encodeName(root);
    // Execute permission is needed as well, since without it the entries inside a folder cannot be
    // reached.
    if (!info.isDir() || ::access(path.constData(), R_OK | W_OK | X_OK) != 0)
        return Status::Denied;
    return Status::Authorized;
}

PimFolderAccess::Status PimFolderAccess::request(const QString &root, QString *reason)
{
    if (status(root) == Status::NotDetermined) {
        if (!QDir().mkpath(root)) {
            if (reason)
                *reason = QStringLiteral("cannot create %1").arg(root);
            return status(root);
        }
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Asked again after creation, so the answer rests on what is there now rather than on mkpath()
    // having succeeded.
    const Status result = status(root);
    if (result != Status::Authorized && reason)
        *reason = QStringLiteral("%1 is not a folder this user can read and write").arg(root);
    return result;
}

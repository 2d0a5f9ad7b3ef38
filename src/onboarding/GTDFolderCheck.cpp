#include "onboarding/GTDFolderCheck.h"

#include "base/L.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

bool mayWrite(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString GTDFolderCheck::expanded(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text == QLatin1String("~"))
        return QDir::cleanPath(QDir::homePath());
    if (text.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + text.mid(1));
    return QDir::cleanPath(text);
}

QString GTDFolderCheck::refusal(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
        || !(text.startsWith(QLatin1Char('/')) || text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))))
        return L::Onboarding::folderNotFullPath();
    const QString path = expanded(text);
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isDir())
            return L::Onboarding::folderIsAFile(path);
        if (!info.isReadable() || !mayWrite(path))
            return L::Onboarding::folderNotWritable(path);
        return {};
    }
    // A missing folder is created under its nearest existing parent.
    QString parent = path;
    while (!QFileInfo::exists(parent)) {
        const QString up = QFileInfo(parent).path();
        if (up == parent)
            break;
        parent = up;
    }
    if (!QFileInfo(parent).isDir())
        return L::Onboarding::folderParentIsAFile(path, parent);
    if (!mayWrite(parent))
        return L::Onboarding::folderParentNotWritable(path, parent);
    return {};
}

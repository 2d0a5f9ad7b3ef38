/*
 * Builds resource paths afresh on each call, so nothing is cached between lookups.
 */
#include "base/Resources.h"

#include <QFileInfo>

QString Resources::directory()
{
    const QString overridden = qEnvironmentVariable("TARSEL_RESOURCES");
    if (!overridden.isEmpty())
        return overridden;
    // /proc/self/exe names the running binary without needing QCoreApplication.
    const QString binary = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // The link is resolved first, so /opt/app/tarsel gives /opt/app/resources rather than a folder
    // under /proc.
    return QFileInfo(binary).path() + QStringLiteral("/resources");
}

QString Resources::filePath(const QString &relativePath)
{
    return directory() + QLatin1Char('/') + relativePath;
}

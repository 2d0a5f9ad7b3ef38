/*
 * Turns a reference's type and URI into a local path, judges that path by its text alone, and only
 * then asks the file system whether it exists.
 */
#include "halvornd/references/FileReferenceCheck.h"

#include "platform/BoundedFileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

std::optional<QString> FileReferenceCheck::pathOf(const QString &type, const QString &uri)
{
    const QString u = uri.trimmed();
    const bool fileUrl = u.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
    if (type != QLatin1String("file") && !(type == QLatin1String("note") && fileUrl))
        return std::nullopt;
    if (u.isEmpty())
        return std::nullopt;
    QString path = u;
    if (fileUrl) {
        path = u.mid(7);
        if (path.startsWith(QLatin1String("localhost/"), Qt::CaseInsensitive))
            path = path.mid(9);
        // Done for URLs only: in a plain path `%20` is part of the file name.
        path = QUrl::fromPercentEncoding(path.toUtf8());
    }
    // `~name/x` is not expanded, and isAcceptable() then refuses it as not absolute.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return path;
}

bool FileReferenceCheck::isAcceptable(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return false;
    // Empty steps are skipped, so `/a//b` passes, as does a name like `..a`.
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    return true;
}

std::optional<QString> FileReferenceCheck::problem(const QString &path)
{
    if (!isAcceptable(path))
        return QStringLiteral("Invalid file path");
    // Looked at on a helper, at most the bound: a file on a network folder
    // whose server stopped answering holds no request.
    const std::optional<bool> exists =
        BoundedFileAccess::run<bool>(path, [](const QString &p) { return QFileInfo::exists(p); });
    if (!exists)
        return std::nullopt;
    if (!*exists)
        return QStringLiteral("File not found");
    return QString();
}

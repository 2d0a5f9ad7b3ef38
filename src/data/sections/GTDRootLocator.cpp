/*
 * Turns halvornd's configured root into a clean path, leaving it to the caller to use fallback()
 * when there is none. The query's answer is used in place, so configured() belongs on a background
 * thread.
 */
#include "data/sections/GTDRootLocator.h"

#include "data/HalvornClient.h"

#include <QDir>
#include <QJsonObject>

QString GTDRootLocator::fallback()
{
    return QDir::homePath() + QStringLiteral("/Documents/GTD");
}

std::optional<QString> GTDRootLocator::configured()
{
    const auto data = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"),
                                           QJsonObject{{QStringLiteral("section"), QStringLiteral("paths")}});
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonValue root = data->toObject().value(QStringLiteral("gtd_root"));
    if (!root.isString() || root.toString().trimmed().isEmpty())
        return std::nullopt;
    return expand(root.toString().trimmed());
}

QString GTDRootLocator::expand(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == QLatin1String("~"))
        return home;
    // With the home folder /home/u, "~/org/" loses its "~" and gives "/home/u/org"; a plain "org"
    // reaches the same path through the last line.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(home + path.mid(1));
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(home + QLatin1Char('/') + path);
}

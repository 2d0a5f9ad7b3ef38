/*
 * Brings path text to one spelling and refuses area folders outside their root. It works by text
 * alone, so symbolic links are not resolved.
 */
#include "halvornd/config/ConfigPaths.h"

#include <QDir>

QString ConfigPaths::expand(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == u"~")
        return QDir::cleanPath(home);
    if (path.startsWith(u"~/"))
        return QDir::cleanPath(home + path.mid(1));
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(home + u'/' + path);
}

bool ConfigPaths::isSafeComponent(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QString> ConfigPaths::areaDir(const QString &dir, const QString &root)
{
    for (const QChar c : dir)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    QString relative = dir;
    if (dir.startsWith(u'/') || dir == u"~" || dir.startsWith(u"~/")) {
        const QString absolute = expand(dir);
        const QString base = QDir::cleanPath(root);
        // The added slash keeps siblings out: with root "/r/GTD", both "/r/GTD2" and the root
        // itself give nothing, while "/r/GTD/Areas/Work" gives "Areas/Work".
        if (!absolute.startsWith(base + u'/'))
            return std::nullopt;
        relative = absolute.mid(base.size() + 1);
    }
    if (relative.contains(u'\\'))
        return std::nullopt;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &part : parts) {
        // Refused, not resolved; in an absolute or "~" path expand() has already folded ".." away
        // before this point.
        if (part == u"..")
            return std::nullopt;
        if (part != u".")
            kept.append(part);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u'/');
}

QString ConfigPaths::slugify(const QString &name)
{
    QList<char32_t> kept;
    // Whole code points are judged, so letters beyond 16 bits count too. "Home & Garden" gives
    // "home--garden"; a name of symbols alone gives an empty text, for which the caller needs a
    // fallback.
    for (const char32_t c : name.toLower().toUcs4()) {
        if (c == U' ')
            kept.append(U'-');
        else if (c == U'-' || QChar::isLetterOrNumber(c) || QChar::isMark(c))
            kept.append(c);
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

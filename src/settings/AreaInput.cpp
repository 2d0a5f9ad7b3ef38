/*
 * Pure checks and conversions on text typed or picked for an area; no object state is kept and no
 * file is touched. Each check returns at its first failing test, so the order of the tests decides
 * which message the user sees. The two anonymous helpers hold what the name and id checks share:
 * finding control characters and comparing with the other areas' values.
 */
#include "settings/AreaInput.h"

#include "base/L.h"

#include <QDir>

namespace {

// Tabs count too, since they are control characters. The Unicode line and paragraph separators
// have categories of their own and need their own tests.
bool areaInputHasBreak(const QString &text)
{
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// Only the other side is trimmed here, so `value` must arrive without outer blanks.
bool areaInputTaken(const QString &value, const QStringList &others)
{
    for (const QString &other : others)
        if (other.trimmed().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString AreaInput::nameProblem(const QString &name, const QStringList &otherNames)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return L::Settings::areaNameBlank();
    // Tests the untrimmed name, because trimming would hide a break at either end: "Home\n" is
    // refused, not shortened.
    if (areaInputHasBreak(name))
        return L::Settings::areaNameOneLine();
    if (name.contains(u'/'))
        return L::Settings::areaNameSlash();
    if (trimmed == u"." || trimmed == u"..")
        return L::Settings::areaNameDots();
    if (areaInputTaken(trimmed, otherNames))
        return L::Settings::areaNameTaken(trimmed);
    return {};
}

QString AreaInput::idProblem(const QString &id, const QStringList &otherIds)
{
    if (id.isEmpty() || id == u"." || id == u".." || areaInputHasBreak(id))
        return L::Settings::areaIdInvalid();
    for (const QChar c : id)
        if (c == u'/' || c == u'\\' || c.isSpace())
            return L::Settings::areaIdInvalid();
    if (areaInputTaken(id, otherIds))
        return L::Settings::areaIdTaken(id);
    return {};
}

QString AreaInput::folderProblem(const QString &dir)
{
    if (dir.trimmed().isEmpty() || areaInputHasBreak(dir) || dir.startsWith(u'/') || dir.startsWith(u'~')
        || dir.contains(u'\\'))
        return L::Settings::areaFolderOutside();
    // Compares whole parts, so "a/../b" is refused while "a..b" passes.
    for (const QString &part : dir.split(u'/'))
        if (part == u"..")
            return L::Settings::areaFolderOutside();
    return {};
}

QString AreaInput::folderFromChosenPath(const QString &path, const QString &root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    if (cleanPath == cleanRoot)
        return {};
    // The added slash keeps a sibling out: with root "/home/u/GTD", the path "/home/u/GTD2/x" does
    // not match, while "/home/u/GTD/Areas/Home" gives "Areas/Home".
    if (cleanPath.startsWith(cleanRoot + u'/'))
        return cleanPath.mid(cleanRoot.size() + 1);
    return path;
}

QString AreaInput::lookupName(const QString &dir)
{
    QString name = dir;
    // remove() changes the string in place, hence the copy; "Areas/Home" gives "Home".
    return name.remove(QStringLiteral("Areas/"));
}

QString AreaInput::gtdRoot(const QString &configured)
{
    if (configured.isEmpty())
        return QDir::homePath() + QStringLiteral("/Documents/GTD");
    if (configured == u"~")
        return QDir::homePath();
    // mid(1) drops the tilde and keeps the slash. Other forms such as "~name/x" come back
    // unchanged.
    if (configured.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + configured.mid(1);
    return configured;
}

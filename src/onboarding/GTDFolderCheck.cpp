/*
 * Cleans a typed folder path and gives either a reason against it or an empty string. The form of
 * the text is checked first, since expanded() would let a relative path through; only then is the
 * disk looked at, through FolderPlacement.
 */
#include "onboarding/GTDFolderCheck.h"

#include "base/L.h"
#include "platform/FolderPlacement.h"

#include <QDir>
#include <QFileInfo>

QString GTDFolderCheck::expanded(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text == QLatin1String("~"))
        return QDir::cleanPath(QDir::homePath());
    // mid(1) keeps the slash: with the home folder /home/u, "~/GTD/" becomes /home/u/GTD. A form
    // such as "~other/GTD" is not expanded.
    if (text.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + text.mid(1));
    return QDir::cleanPath(text);
}

QString GTDFolderCheck::refusal(const QString &typed)
{
    const QString text = typed.trimmed();
    // Trimming has already removed a line break at either end, so this finds one inside the path.
    // "~other/GTD" is refused here too, as it starts with neither "/" nor "~/".
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
        || !(text.startsWith(QLatin1Char('/')) || text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))))
        return L::Onboarding::folderNotFullPath();
    const QString path = expanded(text);
    const FolderPlacement placement = FolderPlacement::of(path);
    switch (placement.kind) {
    case FolderPlacement::Kind::existingFolder:
        // An existing folder must also be one we may read and write.
        if (!QFileInfo(path).isReadable() || !FolderPlacement::mayWriteInto(path))
            return L::Onboarding::folderNotWritable(path);
        return {};
    case FolderPlacement::Kind::notAFolder:
        return L::Onboarding::folderIsAFile(path);
    case FolderPlacement::Kind::parentNotAFolder:
        return L::Onboarding::folderParentIsAFile(path, placement.parent);
    case FolderPlacement::Kind::parentNotWritable:
        return L::Onboarding::folderParentNotWritable(path, placement.parent);
    case FolderPlacement::Kind::creatable:
        return {};
    }
    return {};
}

/*
 * Finds and deletes the mirror files of one Reminders list. The list's title is turned into a file
 * name, and that name and each file in the folder are reduced to the same key; a file goes only
 * when the keys agree and it carries the mirror mark.
 */
#include "data/inboxsources/ReminderMirrorFiles.h"

#include "orgtext/ReminderMirrorMark.h"
#include "platform/ReminderMirrorName.h"

#include <QDir>
#include <QFile>
#include <QSet>

QString ReminderMirrorFiles::fileName(const QString &listTitle)
{
    return ReminderMirrorName::fileName(listTitle);
}

QString ReminderMirrorFiles::matchKey(const QString &fileName)
{
    QString base = fileName;
    // The suffix is matched before lowering the case, so only a lower-case ".org" is dropped:
    // "A.org" gives "a", but "A.ORG" gives "a.org".
    if (base.endsWith(QLatin1String(".org")))
        base.chop(4);
    return base.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

bool ReminderMirrorFiles::isMirrorFile(const QString &path)
{
    return ReminderMirrorMark::isInFile(path);
}

ReminderMirrorFiles::Cleanup ReminderMirrorFiles::removeMirror(const QString &folder, const QString &list)
{
    Cleanup result;
    QDir dir(folder);
    if (!dir.exists())
        return result;
    const QString key = matchKey(fileName(list));
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // The suffix is tested on its own because a file named "work" has the same key as
        // "work.org".
        if (!name.endsWith(QLatin1String(".org")) || matchKey(name) != key)
            continue;
        if (!isMirrorFile(entry.filePath()))
            continue;
        // Several files can share the key, so a failed deletion is reported and the loop goes on.
        if (!QFile::remove(entry.filePath())) {
            result.messages << QStringLiteral("⚠️ Failed to cleanup Reminders files: cannot delete ") + name;
            continue;
        }
        result.deleted << name;
        result.messages << QStringLiteral("🗑️  Deleted Reminders file of a list turned off: ") + name;
    }
    return result;
}

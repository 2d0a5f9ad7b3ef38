#pragma once

#include <QString>
#include <QStringList>

// The Reminders mirror files halvornd writes into `<GTD root>/Reminders`:
// which file belongs to which list, and the removal of the file of a list
// the user turned off.
class ReminderMirrorFiles
{
public:
    // The file halvornd mirrors a list into (ReminderMirrorName, the rule
    // halvornd writes by).
    static QString fileName(const QString &listTitle);
    // The form in which a file name and a list are compared: ".org" dropped,
    // lower case, spaces as "_", so "Work Tasks.org" and "Work_Tasks.org"
    // both belong to the list "work tasks".
    static QString matchKey(const QString &fileName);
    // True when the file carries halvornd's mirror mark
    // ("#+HALVORN_MIRROR: reminders" before its first heading), judged as
    // halvornd judges it (ReminderMirrorMark).
    static bool isMirrorFile(const QString &path);

    struct Cleanup
    {
        QStringList deleted;   // file names
        QStringList messages;  // console lines, one per deletion or failure
    };
    // Deletes the mirror files of `folder` (not recursive) that belong to
    // `list`. Files without the mirror mark are the user's own and are never
    // deleted. A missing folder is no error.
    static Cleanup removeMirror(const QString &folder, const QString &list);
};

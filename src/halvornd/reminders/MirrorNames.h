#pragma once

#include <QString>

// Names of the Reminders mirror: the file a list is mirrored into and the
// ids of its headings (the mark of a mirror file is ReminderMirrorMark's).
class MirrorNames
{
public:
    // The mirror file of a list (ReminderMirrorName, the rule Tarsel finds
    // the file by).
    static QString fileName(const QString &listTitle);

    // The :ID: of a list's project heading and of a reminder's heading.
    static QString projectId(const QString &listId);
    static QString reminderHeadingId(const QString &reminderId);
};

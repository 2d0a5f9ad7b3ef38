#pragma once

#include <QString>

class OrgDocument;

// Names of the Reminders mirror: the file a list is mirrored into, the ids
// of its headings, and the mark that tells a mirror file from the user's own.
class MirrorNames
{
public:
    // The mirror file of a list (ReminderMirrorName, the rule Tarsel finds
    // the file by).
    static QString fileName(const QString &listTitle);

    // `#+HALVORN_MIRROR: reminders` before the first heading.
    static bool isMirror(const OrgDocument &doc);

    // The :ID: of a list's project heading and of a reminder's heading.
    static QString projectId(const QString &listId);
    static QString reminderHeadingId(const QString &reminderId);

    static QString markKey() { return QStringLiteral("HALVORN_MIRROR"); }
    static QString markValue() { return QStringLiteral("reminders"); }
};

#pragma once

#include <QString>

class QObject;

// What the sections panel hands to other programs: an org file opened at a
// line in the user's terminal editor, and the GTD inbox file. The Reminders
// and Mail rows have no program to hand over to here (AppleScript does not
// exist on Linux); they show appleScriptUnavailable() instead.
class TaskActions
{
public:
    // Opens the file at the line, then posts "closePopover".
    static void openInEditor(const QString &file, int line);
    // Asks halvornd for the GTD root in the background and opens its
    // Inbox.org at line 1; logs "[TaskViews] Cannot get GTD path from daemon"
    // when halvornd names no root. Dropped when `context` goes first.
    static void openGTDInbox(QObject *context);
    static QString appleScriptUnavailable();
};

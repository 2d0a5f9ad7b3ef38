#pragma once

#include <QString>

#include <functional>

class QObject;

// What the sections panel and the home page hand to other programs: an org
// file opened at a line in the user's terminal editor, the GTD inbox file,
// the reminder lists (their mirrors under the GTD root's Reminders folder)
// and the user's mail program.
class TaskActions
{
public:
    // Opens the file at the line, then posts "closePopover".
    static void openInEditor(const QString &file, int line);
    // Asks halvornd for the GTD root in the background and opens its
    // Inbox.org at line 1; logs "[TaskViews] Cannot get GTD path from daemon"
    // when halvornd names no root. Dropped when `context` goes first.
    static void openGTDInbox(QObject *context);

    // Called with what the user should know when nothing could be opened.
    using Report = std::function<void(const QString &message)>;
    // The reminder lists as halvornd mirrors them: a single list's file opens
    // in the terminal editor, several lists' folder with the desktop's
    // default file manager. Reports when halvornd names no GTD root, when no
    // list is mirrored yet, or when no program opens the folder. The folder
    // is read in the background; dropped when `context` goes first. Given a
    // list's name (a home square stands for one list), that list's file
    // opens when it is mirrored, whatever the other lists.
    static void openReminders(QObject *context, Report report, const QString &list = {});
    // Starts the desktop's default mail program; reports when none is set
    // or it does not start.
    static void openMail(const Report &report);
};

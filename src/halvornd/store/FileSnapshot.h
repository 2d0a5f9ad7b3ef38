#pragma once

#include "halvornd/org/OrgFileWriter.h"
#include "halvornd/store/TaskEntry.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class OrgDocument;

// One parsed org file of a root: immutable once built, shared by snapshots.
struct FileSnapshot
{
    // This file's share of the metrics file and of the `gtd metrics` reply,
    // counted once when it is loaded: after a change only the changed file is
    // counted again, and a reply sums one record per file.
    struct Counts
    {
        // gtd.json: open entries by state.
        qint64 open = 0, next = 0, todo = 0, waiting = 0, someday = 0, projects = 0, recurring = 0, inbox = 0,
               reminders = 0;
        QList<QDate> openDeadlines; // sorted; the overdue count depends on the day
        // `gtd metrics`: entries by state whether open or not, open tasks
        // (projects left out), inbox items, focus, project headings.
        qint64 stateNext = 0, stateTodo = 0, stateWaiting = 0, stateSomeday = 0, stateCancelled = 0, stateDone = 0,
               projectHeadings = 0, openTasks = 0, inboxItems = 0, openFocus = 0;
        QList<QDate> openTaskScheduled; // sorted; open tasks' scheduled days
    };

    QString path;              // absolute, as in replies
    QString relPath;           // relative to its root
    int workspace = 0;         // index into GtdSettings::workspaces
    bool isInbox = false;      // <root>/Inbox.org
    bool isMirror = false;     // under Reminders/
    OrgFileFingerprint fingerprint;
    QDateTime modified;
    std::shared_ptr<const OrgDocument> document;
    QList<TaskEntry> entries;  // task headings, file order
    // Entries that join a project through a :PROJECT: property (no PROJECT
    // heading above them), so that what depends on other files is found
    // without looking at every entry of every file.
    QList<int> linkedByProperty;
    QStringList fileTags;
    QString fileArea;          // #+PROPERTY: AREA or a file-level drawer
    QString folderArea;        // configured area whose dir holds the file
    QStringList warnings;      // what could not be read as org: "line N: …"
    // The local setup files its keywords came from (or that it names and
    // were missing), as they were when it was read: a change to one of them
    // re-reads this file.
    QList<std::pair<QString, OrgFileFingerprint>> setupFiles;
    // A setup file whose file system did not answer (empty: none): the
    // keywords it declares were not known, so this snapshot is not taken.
    QString setupNotAnswering;
    Counts counts;
};

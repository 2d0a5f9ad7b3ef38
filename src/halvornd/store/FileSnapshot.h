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
    // This file's share of the metrics file, counted once when it is loaded.
    struct Counts
    {
        qint64 open = 0, next = 0, todo = 0, waiting = 0, someday = 0, projects = 0, recurring = 0, inbox = 0,
               reminders = 0;
        QList<QDate> openDeadlines; // sorted; the overdue count depends on the day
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
    QStringList fileTags;
    QString fileArea;          // #+PROPERTY: AREA or a file-level drawer
    QString folderArea;        // configured area whose dir holds the file
    QStringList warnings;      // what could not be read as org: "line N: …"
    Counts counts;
};

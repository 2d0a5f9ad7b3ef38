#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What our programs saved from loss beside another program's saves, listed
// for the user: a save kept beside a file (`<name>.late-write-<date>-<time>`),
// or an entry a move left in two files because another program saved one of
// them meanwhile. Shared by every program of ours: whichever program keeps
// one adds a line to `~/.cache/halvorn/late-writes`, and Tarsel, which
// watches the list, tells the user. Lines are appended in one write each, so
// programs adding at the same time do not mix them.
class LateWriteRecord
{
public:
    // One line of the list.
    struct Entry
    {
        QString copy;   // the path of a kept copy; empty for an entry in two files
        QString first;  // an entry in two files: the two files, the one the
        QString second; // entry was moved to first
        QString title;  // the entry's title, when the line names it
    };

    // The list's path for the user's home.
    static QString path();
    // Adds the path of a kept copy; false when the list cannot be written.
    static bool add(const QString &copy);
    // Adds an entry titled `title` that is in both files; false when the
    // list cannot be written. Through `listFd` when it is one (see
    // openForAppending()), so that a program short of descriptors can still
    // add the line.
    static bool addInBoth(const QString &first, const QString &second, const QString &title, int listFd = -1);
    // A descriptor for appending to the list (its folder made when missing),
    // for a caller that must be able to add a line later whatever else it
    // opens meanwhile; -1 with errno set when it cannot be opened.
    static int openForAppending();
    // What was added since `*offset` (bytes into the list), moving `*offset`
    // past it; a list that was emptied or replaced is read from its start.
    static QList<Entry> readSince(const QString &listPath, qint64 *offset);
};

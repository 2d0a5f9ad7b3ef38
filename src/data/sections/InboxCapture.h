#pragma once

#include "data/sections/GTDWriteResult.h"

#include <QString>

// Appends a quick capture to an Inbox.org as "\n* TODO <title>\n", keeping
// every byte already in the file, with an atomic replace. A file that exists
// but cannot be read or written is reported, never replaced.
class InboxCapture
{
public:
    static GTDWriteResult append(const QString &inboxPath, const QString &title);
    // The title on one line: every line break becomes a space.
    static QString headingTitle(const QString &title);
};

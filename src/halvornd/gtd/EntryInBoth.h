#pragma once

#include <QString>

// An entry a move left in both its files (another program saved one of them
// meanwhile, or the copy could not be taken out again): said in the log and
// listed with the kept copies (LateWriteRecord), naming the entry's title,
// so that Tarsel tells the user which entry to look for in which files.
class EntryInBoth
{
public:
    // `dest` is the file the entry was moved to, `source` the one it came
    // from; `why` ends the log line. Through `listFd` when it is one (a
    // descriptor held back for this, LateWriteRecord::openForAppending()).
    static void report(const QString &id, const QString &title, const QString &dest, const QString &source,
                       const QString &why, int listFd = -1);
};

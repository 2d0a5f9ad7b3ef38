#pragma once

#include <QString>
#include <cstdio>

// The daemon's log on standard output: one line per message,
// "[" + the time as ISO 8601 in UTC + "] " + the message.
class BridgeLog
{
public:
    static void write(const QString &message);
    // Sends log lines to standard error from now on (the query command,
    // whose standard output holds the reply alone).
    static void useStandardError();
    // Where log lines go now: standard output, or standard error after the above.
    static FILE *stream();
    // Writes the message once per version (modification time) of the file,
    // so a file that stays unreadable is not reported on every request.
    static void writeOncePerFileVersion(const QString &path, const QString &message);
};

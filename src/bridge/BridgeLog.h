#pragma once

#include <QString>

// The daemon's log on standard output: one line per message,
// "[" + the time as ISO 8601 in UTC + "] " + the message.
class BridgeLog
{
public:
    static void write(const QString &message);
    // Writes the message once per version (modification time) of the file,
    // so a file that stays unreadable is not reported on every request.
    static void writeOncePerFileVersion(const QString &path, const QString &message);
};

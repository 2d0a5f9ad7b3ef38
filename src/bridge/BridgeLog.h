#pragma once

#include <QString>

// The daemon's log on standard output: one line per message,
// "[" + the time as ISO 8601 in UTC + "] " + the message.
class BridgeLog
{
public:
    static void write(const QString &message);
};

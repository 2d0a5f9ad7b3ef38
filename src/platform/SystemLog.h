#pragma once

#include <QString>

// The system log: one line per call through syslog(3), tagged with the
// program's name. Used for lines an administrator may want to find after the
// fact (daemon start and stop, refused peers), not for chatter.
class SystemLog
{
public:
    enum class Level { Debug, Info, Notice, Warning, Error };

    // Opens the log under the given identity; call once at program start.
    static void open(const QString &identity);
    static void write(Level level, const QString &message);
};

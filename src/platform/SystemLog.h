#pragma once

#include <QString>

#include <functional>

// The system log: one line per call through syslog(3), tagged with the
// program's name. Used for lines an administrator may want to find after the
// fact (daemon start and stop, refused peers, another program's save kept
// beside a file), not for chatter. A daemon also sends these lines to its own
// log, as a desktop without a system log daemon keeps none of them.
class SystemLog
{
public:
    enum class Level { Debug, Info, Notice, Warning, Error };

    // Opens the log under the given identity; call once at program start.
    static void open(const QString &identity);
    static void write(Level level, const QString &message);
    // Every line written from now on also goes to `ownLog` (null: none).
    // Set once at program start, before other threads write.
    static void alsoWriteTo(std::function<void(Level, const QString &)> ownLog);
};

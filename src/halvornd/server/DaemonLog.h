#pragma once

#include <QString>

// One line per event on standard error:
// "2026-03-05T09:14:02.123Z INFO [store] rescanned Inbox.org".
class DaemonLog
{
public:
    enum class Level { Error = 0, Warn = 1, Info = 2, Debug = 3 };

    static void setLevel(Level level);
    static Level level();
    static void write(Level level, const QString &component, const QString &message);
    // Routes qDebug/qInfo/qWarning lines (the configuration library's among
    // them, tagged "[config] …") into this log with time, level and component.
    static void captureQtMessages();

    static void error(const QString &component, const QString &message) { write(Level::Error, component, message); }
    static void warn(const QString &component, const QString &message) { write(Level::Warn, component, message); }
    static void info(const QString &component, const QString &message) { write(Level::Info, component, message); }
    static void debug(const QString &component, const QString &message) { write(Level::Debug, component, message); }
};

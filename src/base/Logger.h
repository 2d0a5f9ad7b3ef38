#pragma once

#include "base/LogCategory.h"
#include "base/LogLevel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <source_location>

// Tarsel's structured log, the one channel every part of the program logs
// through. Any thread may log: the entry is stamped on the caller's thread,
// then a serial worker keeps the newest entries in memory and writes one line
// per entry to standard output, to the log file (once opened) and to the
// system log. Qt's own messages (qDebug, qInfo, qWarning...) come through it
// too once routeQtMessages() is called. On request the kept entries are
// written to a text file in the user's own cache folder (never the shared
// temporary folder, which others can read).
class Logger
{
public:
    static constexpr int maxEntries = 1000;

    struct LogEntry
    {
        QDateTime timestamp;
        LogLevel level = LogLevel::Info;
        LogCategory category = LogCategory::App;
        QString message;
        QString file;     // last path component of the caller's source file
        QString function; // name of the calling function
        int line = 0;

        // "[HH:mm:ss.SSS] <symbol> [category] message", local time.
        QString formatted() const;
    };

    static void log(const QString &message, LogLevel level = LogLevel::Info,
                    LogCategory category = LogCategory::App,
                    const std::source_location &where = std::source_location::current());
    static void log(const QString &message, LogLevel level, LogCategory category,
                    const QString &file, const QString &function, int line);
    static void lifecycle(const QString &message);
    static void daemon(const QString &message);

    // Appends every later line to this file (created private to the user).
    // A file grown past maxLogFileBytes is first moved aside to "<path>.1",
    // replacing an older one. An empty path closes the file. False when the
    // file cannot be opened; the other outputs go on.
    static bool openLogFile(const QString &path);
    static constexpr qint64 maxLogFileBytes = 4 * 1024 * 1024;
    // <cache>/tarsel/tarsel.log
    static QString defaultLogFilePath();
    // Sends Qt's messages into this log (true) or back to Qt's previous
    // handler (false, before the program's statics go away).
    static void routeQtMessages(bool on);

    // Writes every kept entry with a header to a new file and returns its
    // path, or none when the file cannot be written. Blocks until the entries
    // are read; must not be called from the logger's own worker.
    static std::optional<QString> exportLogs();

    // The kept entries, oldest first, after every entry logged so far.
    static QList<LogEntry> entries();
    // Waits until every entry logged so far has been handled.
    static void flush();
    // Forgets every kept entry.
    static void clear();

    // The text of an export: header, then each entry with its source location.
    static QString exportText(const QList<LogEntry> &entries, const QDateTime &generated,
                              const std::optional<QString> &version);
    // The folder exports are written to: <cache>/tarsel/logs, private to the user.
    static QString exportDirectory();

private:
    static void submit(LogEntry entry);
};

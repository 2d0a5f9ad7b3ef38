/*
 * Collects log entries from any thread and hands them to one serial worker, which stores and
 * prints them. The log() overloads build an entry on the calling thread and submit() queues it;
 * the entry list and the open file are touched only by jobs on that queue, so they need no lock of
 * their own. entries(), clear(), flush() and openLogFile() use a blocking job, which therefore
 * runs after everything queued earlier. Messages from Qt enter through qtMessageToLog() while
 * routing is on, and exportLogs() writes a copy of the kept entries.
 */
#include "base/Logger.h"

#include "platform/RegularFile.h"
#include "platform/SystemLog.h"
#include "base/BuildInfo.h"
#include "base/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>
#include <cstdio>
#include <memory>

namespace {

struct State
{
    QList<Logger::LogEntry> entries;
    std::unique_ptr<QFile> file; // the log file, on the worker only
    // Declared last so it is destroyed first: its destructor runs the queued
    // jobs while the list still exists.
    SerialQueue queue;
};

State &state()
{
    // Built on first use, which also starts the worker thread, so logging works however early it
    // begins.
    static State s;
    return s;
}

// "void Foo::bar(int) const" -> "Foo::bar"
QString functionName(const char *signature)
{
    QString name = QString::fromUtf8(signature);
    const qsizetype paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0)
        name.truncate(paren);
    // The parameters are gone by now, so the last space is the one before the name: "static void
    // Logger::log" becomes "Logger::log".
    const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
    if (space >= 0)
        name.remove(0, space + 1);
    return name;
}

QtMessageHandler g_previousQtHandler = nullptr;
bool g_qtRouted = false;

void qtMessageToLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // The program ends inside Qt's handler: the message must reach it.
        if (g_previousQtHandler)
            g_previousQtHandler(type, context, message);
        else
            qt_message_output(type, context, message);
        return;
    }
    LogLevel level = LogLevel::Info;
    switch (type) {
    case QtDebugMsg: level = LogLevel::Debug; break;
    case QtInfoMsg: level = LogLevel::Info; break;
    case QtWarningMsg: level = LogLevel::Warning; break;
    case QtCriticalMsg:
    // Fatal messages have already returned above; the case keeps the switch complete.
    case QtFatalMsg: level = LogLevel::Error; break;
    }
    // Qt leaves file and function null when a build carries no message context, hence the empty
    // fallbacks. The function text is passed on without the shortening of functionName().
    Logger::log(message, level, LogCategory::App, QString::fromUtf8(context.file ? context.file : ""),
                QString::fromUtf8(context.function ? context.function : ""), context.line);
}

void writeLine(const QString &text)
{
    // The newline joins the buffer so that text and line end go out in one write; the flush shows
    // the line at once even when stdout is a pipe.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool makePrivateDirectory(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // Applied to a folder that already existed as well, so older, wider permissions are narrowed
    // to the owner.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
}

} // namespace

QString Logger::LogEntry::formatted() const
{
    return QLatin1Char('[') + timestamp.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"))
           + QStringLiteral("] ") + logLevelSymbol(level) + QStringLiteral(" [")
           + logCategoryRawValue(category) + QStringLiteral("] ") + message;
}

void Logger::log(const QString &message, LogLevel level, LogCategory category,
                 const std::source_location &where)
{
    log(message, level, category, QString::fromUtf8(where.file_name()),
        functionName(where.function_name()), int(where.line()));
}

void Logger::log(const QString &message, LogLevel level, LogCategory category, const QString &file,
                 const QString &function, int line)
{
    LogEntry entry;
    // Stamped before queueing, so a busy worker does not shift the time. The list keeps queue
    // order, which can differ slightly from time order between threads.
    entry.timestamp = QDateTime::currentDateTime();
    entry.level = level;
    entry.category = category;
    entry.message = message;
    entry.file = QFileInfo(file).fileName();
    entry.function = function;
    entry.line = line;
    submit(std::move(entry));
}

void Logger::lifecycle(const QString &message)
{
    log(message, LogLevel::Info, LogCategory::App);
}

void Logger::daemon(const QString &message)
{
    log(message, LogLevel::Info, LogCategory::Daemon);
}

void Logger::submit(LogEntry entry)
{
    State &s = state();
    // The entry is moved into the job because the caller does not wait. The state can be captured
    // by reference: it is a static, and its queue finishes the remaining jobs before the other
    // members go.
    s.queue.async([&s, entry = std::move(entry)] {
        s.entries.append(entry);
        // Drops from the front, where the oldest entries are: at 1001 entries one is removed.
        if (s.entries.size() > maxEntries)
            s.entries.remove(0, s.entries.size() - maxEntries);
        const QString line = entry.formatted();
        writeLine(line);
        if (s.file) {
            s.file->write(line.toUtf8() + '\n');
            s.file->flush();
        }
        SystemLog::write(logLevelSystemLevel(entry.level),
                         QLatin1Char('[') + logCategoryRawValue(entry.category)
                             + QStringLiteral("] ") + entry.message);
    });
}

bool Logger::openLogFile(const QString &path)
{
    State &s = state();
    bool opened = false;
    s.queue.sync([&] {
        // The previous file is closed first, so it stays closed even if the new one cannot be
        // opened.
        s.file.reset();
        if (path.isEmpty())
            return;
        const QFileInfo info(path);
        if (!makePrivateDirectory(info.path()))
            return;
        // Size is checked only when opening, so a file may grow past the limit during a run. At
        // exactly 4194304 bytes it is still kept; one byte more moves it aside. The old ".1" is
        // removed first because QFile::rename() does not overwrite.
        if (info.exists() && info.size() > maxLogFileBytes) {
            QFile::remove(path + QStringLiteral(".1"));
            QFile::rename(path, path + QStringLiteral(".1"));
        }
        // A regular file only, opened without waiting: a FIFO under the
        // log's name is refused (the log then stays in memory).
        auto file = std::make_unique<QFile>(path);
        if (!RegularFile::openToAppend(*file))
            return;
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        s.file = std::move(file);
        opened = true;
    });
    return opened;
}

QString Logger::defaultLogFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/tarsel/tarsel.log");
}

void Logger::routeQtMessages(bool on)
{
    // Installing twice would record qtMessageToLog() as its own previous handler, and a fatal
    // message would then call itself without end.
    if (on == g_qtRouted)
        return;
    g_qtRouted = on;
    if (on)
        g_previousQtHandler = qInstallMessageHandler(qtMessageToLog);
    else
        qInstallMessageHandler(g_previousQtHandler);
}

QList<Logger::LogEntry> Logger::entries()
{
    State &s = state();
    QList<LogEntry> copy;
    s.queue.sync([&] { copy = s.entries; });
    return copy;
}

void Logger::flush()
{
    // An empty job is enough: it runs only after all jobs queued before it.
    state().queue.sync([] {});
}

void Logger::clear()
{
    State &s = state();
    s.queue.sync([&] { s.entries.clear(); });
}

QString Logger::exportText(const QList<LogEntry> &entries, const QDateTime &generated,
                           const std::optional<QString> &version)
{
    QString text = QStringLiteral("Tarsel Debug Logs\n");
    // Converted to UTC to match the literal "+0000", while the entry lines below show local time.
    text += QStringLiteral("Generated: ")
            + generated.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral(" +0000\n");
    text += QStringLiteral("Version: ") + version.value_or(QStringLiteral("unknown"))
            + QLatin1Char('\n');
    text += QString(80, QLatin1Char('=')) + QStringLiteral("\n\n");
    for (const LogEntry &e : entries) {
        text += e.formatted() + QLatin1Char('\n');
        text += QStringLiteral("  at ") + e.file + QLatin1Char(':') + QString::number(e.line)
                + QStringLiteral(" in ") + e.function + QStringLiteral("\n\n");
    }
    return text;
}

QString Logger::exportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/tarsel/logs");
}

std::optional<QString> Logger::exportLogs()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString dir = exportDirectory();
    const QString path = dir + QStringLiteral("/tarsel-logs-")
                         + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
                         + QStringLiteral(".txt");
    const QString text = exportText(entries(), now, BuildInfo::versionResource());

    QString error;
    // The parent folder is handled on its own first, since creating the inner path narrows only
    // the last folder.
    if (!makePrivateDirectory(QFileInfo(dir).path()) || !makePrivateDirectory(dir)) {
        error = QStringLiteral("cannot create the folder ") + dir;
    } else {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else {
            // Narrowed before any text is written. QSaveFile writes to a temporary file, and
            // commit() moves it into place and also reports earlier write errors.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(text.toUtf8());
            if (!file.commit())
                error = file.errorString();
        }
    }
    if (!error.isEmpty()) {
        writeLine(QStringLiteral("Failed to export logs: ") + error);
        return std::nullopt;
    }
    // Exports hold the user's task titles: keep them readable by the user only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Logged after the text was taken, so this line is not in the file it names.
    log(QStringLiteral("Exported logs to ") + path, LogLevel::Info, LogCategory::App);
    return path;
}

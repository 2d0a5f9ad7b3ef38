#include "base/Logger.h"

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

namespace {

struct State
{
    QList<Logger::LogEntry> entries;
    // Declared last so it is destroyed first: its destructor runs the queued
    // jobs while the list still exists.
    SerialQueue queue;
};

State &state()
{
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
    const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
    if (space >= 0)
        name.remove(0, space + 1);
    return name;
}

void writeLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool makePrivateDirectory(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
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
    s.queue.async([&s, entry = std::move(entry)] {
        s.entries.append(entry);
        if (s.entries.size() > maxEntries)
            s.entries.remove(0, s.entries.size() - maxEntries);
        writeLine(entry.formatted());
        SystemLog::write(logLevelSystemLevel(entry.level),
                         QLatin1Char('[') + logCategoryRawValue(entry.category)
                             + QStringLiteral("] ") + entry.message);
    });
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
    if (!makePrivateDirectory(QFileInfo(dir).path()) || !makePrivateDirectory(dir)) {
        error = QStringLiteral("cannot create the folder ") + dir;
    } else {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else {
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
    log(QStringLiteral("Exported logs to ") + path, LogLevel::Info, LogCategory::App);
    return path;
}

/*
 * Filters, formats and writes log lines to standard error, for direct callers and for Qt's own
 * messages alike. The level is an atomic that can be read without locking, while a mutex covers
 * only the output itself. Once captureQtMessages() has run, Qt messages go through the same filter
 * and format.
 */
#include "halvornd/server/DaemonLog.h"

#include <QDateTime>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<int> currentLevel{int(DaemonLog::Level::Info)};
std::mutex writeMutex;
const char *const names[] = {"ERROR", "WARN", "INFO", "DEBUG"};
} // namespace

void DaemonLog::setLevel(Level level)
{
    currentLevel = int(level);
}

DaemonLog::Level DaemonLog::level()
{
    return Level(currentLevel.load());
}

void DaemonLog::write(Level level, const QString &component, const QString &message)
{
    // A larger number means more detail: at the default Info (2), Debug (3) is dropped here before
    // any text is built.
    if (int(level) > currentLevel)
        return;
    const QByteArray line = (QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
                             + QLatin1Char(' ') + QLatin1String(names[int(level)]) + QStringLiteral(" [") + component
                             + QStringLiteral("] ") + message + QLatin1Char('\n')).toUtf8();
    // The line is already complete, so the lock is held only for output and lines from different
    // threads don't mix.
    std::lock_guard lock(writeMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void DaemonLog::captureQtMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        Level level = Level::Debug;
        switch (type) {
        case QtInfoMsg: level = Level::Info; break;
        case QtWarningMsg: level = Level::Warn; break;
        // After a fatal message, Qt aborts the program once this handler returns; the flush in
        // write() gets the line out first.
        case QtCriticalMsg:
        case QtFatalMsg: level = Level::Error; break;
        case QtDebugMsg: break;
        }
        // Libraries of ours tag their lines "[component] message".
        static const QRegularExpression tagged(QStringLiteral("^\\[([A-Za-z_-]+)\\] ?(.*)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
        // "[config] loaded" is logged as component "config" with the text "loaded"; a tag with a
        // digit in it doesn't match, so the whole text goes under "qt".
        const QRegularExpressionMatch m = tagged.match(text);
        if (m.hasMatch())
            write(level, m.captured(1), m.captured(2));
        else
            write(level, QStringLiteral("qt"), text);
    });
}

/*
 * Writes one UTC-stamped line per message to stderr, dropping those whose level lies above the
 * current threshold, which threads share as an atomic.
 */
#include "halvornd/DaemonLog.h"

#include <QDateTime>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<int> currentLevel{int(DaemonLog::Level::Info)};
std::mutex writeMutex;
// Indexed by the numeric level, so the order must match the enum.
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
    if (int(level) > currentLevel)
        return;
    const QByteArray line = (QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
                             + QLatin1Char(' ') + QLatin1String(names[int(level)]) + QStringLiteral(" [") + component
                             + QStringLiteral("] ") + message + QLatin1Char('\n')).toUtf8();
    // Held across write and flush so that lines of different threads do not mix.
    std::lock_guard lock(writeMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

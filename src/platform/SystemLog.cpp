/*
 * Sends each line to syslog and then, on the same thread, to the program's own log function if one
 * is set. The identity and that function are shared by the whole process.
 */
#include "platform/SystemLog.h"

#include <QByteArray>
#include <mutex>
#include <syslog.h>

namespace {
// openlog keeps the pointer it is given, so the identity must outlive it.
QByteArray g_identity;
std::mutex g_mutex;
std::function<void(SystemLog::Level, const QString &)> g_ownLog;

int priorityOf(SystemLog::Level level)
{
    switch (level) {
    case SystemLog::Level::Debug: return LOG_DEBUG;
    case SystemLog::Level::Info: return LOG_INFO;
    case SystemLog::Level::Notice: return LOG_NOTICE;
    case SystemLog::Level::Warning: return LOG_WARNING;
    case SystemLog::Level::Error: return LOG_ERR;
    }
    // Reached only by a value outside the enum.
    return LOG_INFO;
}
} // namespace

void SystemLog::open(const QString &identity)
{
    std::lock_guard lock(g_mutex);
    g_identity = identity.toUtf8();
    openlog(g_identity.constData(), LOG_PID | LOG_NDELAY, LOG_USER);
}

void SystemLog::write(Level level, const QString &message)
{
    // The fixed format keeps percent signs in a message from being read as conversions.
    syslog(priorityOf(level), "%s", message.toUtf8().constData());
    // Calling an empty std::function would throw.
    if (g_ownLog)
        g_ownLog(level, message);
}

void SystemLog::alsoWriteTo(std::function<void(Level, const QString &)> ownLog)
{
    std::lock_guard lock(g_mutex);
    g_ownLog = std::move(ownLog);
}

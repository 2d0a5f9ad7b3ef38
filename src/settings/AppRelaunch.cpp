/*
 * Keeps one process-wide flag, which request() sets before it quits and startIfRequested() uses
 * up.
 */
#include "settings/AppRelaunch.h"

#include "data/InfoLog.h"

#include <QCoreApplication>
#include <QProcess>

#include <atomic>

namespace {
std::atomic<bool> g_relaunchRequested{false};
}

void AppRelaunch::request()
{
    InfoLog::log(QStringLiteral("[Settings] Restarting Tarsel to apply the language"));
    g_relaunchRequested = true;
    QCoreApplication::quit();
}

bool AppRelaunch::isRequested()
{
    return g_relaunchRequested;
}

bool AppRelaunch::startIfRequested(const QString &program, const QStringList &arguments)
{
    // exchange reads and clears the flag in one step, so one request leads to at most one start,
    // and a failed start is not repeated by a second call.
    if (!g_relaunchRequested.exchange(false))
        return false;
    const bool started = QProcess::startDetached(program, arguments);
    if (!started)
        InfoLog::log(QStringLiteral("[Settings] Could not start Tarsel again: ") + program);
    return started;
}

void AppRelaunch::resetForTesting()
{
    g_relaunchRequested = false;
}

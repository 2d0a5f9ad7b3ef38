/*
 * Sends log lines to standard error with the system log, to standard output, or to both, flushing
 * after each line so that it is not held in a buffer.
 */
#include "base/DesktopLog.h"

#include "platform/SystemLog.h"

#include <cstdio>

void DesktopLog::system(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    // The line is passed as data for "%s", so a percent sign in it is printed as it is.
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
    SystemLog::write(SystemLog::Level::Info, line);
}

void DesktopLog::console(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stdout, "%s\n", bytes.constData());
    std::fflush(stdout);
}

void DesktopLog::both(const QString &line)
{
    system(line);
    console(line);
}

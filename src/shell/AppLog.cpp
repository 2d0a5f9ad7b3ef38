/*
 * Passes each message to the shared Logger, fixing level and category.
 */
#include "shell/AppLog.h"

#include "base/Logger.h"

void AppLog::console(const QString &message)
{
    Logger::log(message, LogLevel::Info, LogCategory::App);
}

/*
 * Converts a log level from its number, and to its symbol and system-log level.
 */
#include "base/LogLevel.h"

std::optional<LogLevel> logLevelFromRawValue(int rawValue)
{
    // The bounds are the first and last enumerators and must change with the enum: 3 gives Error,
    // 4 gives none.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<LogLevel>(rawValue);
}

QString logLevelSymbol(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("\U0001F50D");
    case LogLevel::Info: return QStringLiteral("\u2139\uFE0F");
    case LogLevel::Warning: return QStringLiteral("\u26A0\uFE0F");
    case LogLevel::Error: return QStringLiteral("\u274C");
    }
    return {};
}

SystemLog::Level logLevelSystemLevel(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return SystemLog::Level::Debug;
    case LogLevel::Info: return SystemLog::Level::Info;
    // A warning is sent as Notice.
    case LogLevel::Warning: return SystemLog::Level::Notice;
    case LogLevel::Error: return SystemLog::Level::Error;
    }
    return SystemLog::Level::Info;
}

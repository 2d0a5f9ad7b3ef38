#pragma once

#include "platform/SystemLog.h"

#include <QString>
#include <optional>

// The structured logger's levels, ordered by raw value.
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// A level from its raw value; none outside 0 to 3.
std::optional<LogLevel> logLevelFromRawValue(int rawValue);
// The symbol that stands for the level in log lines.
QString logLevelSymbol(LogLevel level);
// The system-log level the entry is sent with.
SystemLog::Level logLevelSystemLevel(LogLevel level);

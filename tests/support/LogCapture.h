#pragma once

#include "base/Logger.h"

#include <QString>

// The messages Tarsel's log received since the capture began, each followed
// by a line feed (a block of several lines is one message).
class LogCapture
{
public:
    LogCapture() { Logger::clear(); }

    QString text() const
    {
        QString out;
        for (const Logger::LogEntry &entry : Logger::entries())
            out += entry.message + QLatin1Char('\n');
        return out;
    }
};

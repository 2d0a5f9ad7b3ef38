#pragma once

#include <QString>

// Log lines of the desktop integrations. `system` writes a line to standard
// error and the system log; `console` writes it to standard output.
class DesktopLog
{
public:
    static void system(const QString &line);
    static void console(const QString &line);
    // Both of the above, the way the hotkey manager reports every step.
    static void both(const QString &line);
};

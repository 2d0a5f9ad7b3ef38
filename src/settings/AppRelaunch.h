#pragma once

#include <QString>
#include <QStringList>

// A restart of Tarsel that the settings ask for (a new interface language).
// request() marks it and quits through the normal quit sequence; the process
// entry starts the new Tarsel with startIfRequested() only after this one
// has let go of its single-instance lock, so the new one never finds the old
// one still running and hands itself over to it.
class AppRelaunch
{
public:
    static void request();
    static bool isRequested();
    // Starts the program again (detached, with an argument list) when a
    // restart was requested; false when none was or it could not start.
    static bool startIfRequested(const QString &program, const QStringList &arguments = {});
    static void resetForTesting();
};

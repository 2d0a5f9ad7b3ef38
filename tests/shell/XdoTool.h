#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>

// Runs the display's input tool (xdotool) with `arguments`: real key presses
// and pointer moves of the X server, which the window manager routes as it
// would a user's. The event loop runs meanwhile, so the window manager can
// hand over the focus and the events arrive. False when the tool failed or
// did not end.
inline bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(15000))
        return false;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

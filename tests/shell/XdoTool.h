#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <optional>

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

// The window that holds the X server's keyboard focus, as the input tool
// reports it; none when it could not tell.
inline std::optional<WId> xFocusWindow()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    if (!process.waitForStarted(15000))
        return std::nullopt;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000))
        return std::nullopt;
    bool ok = false;
    const WId id = process.readAllStandardOutput().trimmed().toULongLong(&ok);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !ok)
        return std::nullopt;
    return id;
}

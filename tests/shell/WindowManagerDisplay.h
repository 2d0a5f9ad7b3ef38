#pragma once

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QtGlobal>

// The display that the openbox window manager runs for the test run (the
// "wm" fixture), made this process's X display. Read before the test's
// application starts (it reads DISPLAY and the platform when it is made),
// so each binary that includes this header takes it at its start; false
// when the run has no such display.
inline const bool onTheWindowManagersDisplay = [] {
    QFile state(QStringLiteral(TARSEL_WM_STATE_FILE));
    if (!state.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : state.readAll().split('\n')) {
        if (line.startsWith("DISPLAY=")) {
            qputenv("DISPLAY", line.mid(8));
            qputenv("QT_QPA_PLATFORM", "xcb");
            return true;
        }
    }
    return false;
}();

#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <functional>

// Asks `done` every 20 ms until it holds; false once `within` has passed
// without it. For a condition another process or thread makes true (a
// daemon's log line, a file, a reply): no events are processed meanwhile.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds within)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > within.count())
            return false;
        QThread::msleep(20);
    }
    return true;
}

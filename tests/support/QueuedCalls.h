#pragma once

#include <QCoreApplication>

// Delivers the events and queued calls posted so far on this thread, and
// those they post in turn a few times over: a theme change restyles some
// labels in a queued call, and their new palette posts a layout request.
// What a check or a picture taken after a change must see, with no wait on
// the clock (a posted event is delivered however busy the machine is).
namespace QueuedCalls {

inline void deliver()
{
    for (int generation = 0; generation < 4; ++generation)
        QCoreApplication::sendPostedEvents();
    // Zero-time timers and the window system's events, then what they posted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace QueuedCalls

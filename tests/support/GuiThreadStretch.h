#pragma once

#include <QTimer>

#include <algorithm>
#include <functional>

// The longest stretch of processor time the calling (GUI) thread spent
// between two runs of a 1 ms timer since the last reset: work done in one go
// on that thread, which kept the window from answering. Counted in the
// thread's own processor time, so a busy machine that leaves the thread
// waiting for a core does not make a stretch look longer.
class GuiThreadStretch
{
public:
    GuiThreadStretch();
    void reset();
    // The stretch still going on counts too: work done before the timer
    // could run again at all.
    double longestMs() const { return double(std::max(m_longest, threadCpuNs() - m_last)) / 1e6; }

    // The processor time the calling thread has used so far, in nanoseconds.
    static qint64 threadCpuNs();
    // Runs the event loop until the condition holds, checked every
    // millisecond (QTest::qWaitFor sleeps between its checks, and the timer
    // would not tick while it sleeps).
    static bool runUntil(const std::function<bool()> &condition, int timeoutMs = 120000);

private:
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

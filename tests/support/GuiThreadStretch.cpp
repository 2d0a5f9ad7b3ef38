/*
 * Samples the thread's processor time from a 1 ms timer and keeps the largest difference between
 * two samples; runUntil() keeps an event loop turning so that the timer can fire.
 */
#include "support/GuiThreadStretch.h"

#include <QEventLoop>

#include <algorithm>
#include <ctime>

GuiThreadStretch::GuiThreadStretch()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = threadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    });
    m_timer.start();
    // Without this first sample m_last would be 0, and all the time the thread had used before
    // would count as one stretch.
    reset();
}

void GuiThreadStretch::reset()
{
    m_last = threadCpuNs();
    m_longest = 0;
}

qint64 GuiThreadStretch::threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool GuiThreadStretch::runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    limit.start(timeoutMs);
    loop.exec();
    // The loop also ends at the time limit, so the condition is asked once more to tell the two
    // apart.
    return condition();
}

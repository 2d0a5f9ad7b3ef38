/*
 * Fills the global pool with tasks that block on a semaphore, then runs the work while a watch
 * thread counts to about five seconds (500 naps of 10 ms).
 */
#include "support/ThreadPoolTaken.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>

bool doneWithoutThreadPool(const std::function<void()> &work)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore taken;
    QSemaphore release;
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            taken.release();
            release.acquire();
        });
    if (!taken.tryAcquire(threads, 10000)) {
        // Permits for all tasks, even those not started yet; they must finish before returning
        // because they refer to the semaphores on this stack.
        release.release(threads);
        pool->waitForDone();
        return false;
    }
    std::atomic<bool> done{false};
    std::atomic<bool> letGoByTheWatch{false};
    std::thread watch([&] {
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            letGoByTheWatch = true;
            release.release(threads);
        }
    });
    work();
    done = true;
    watch.join();
    // The permits are given once, here or by the watch.
    if (!letGoByTheWatch)
        release.release(threads);
    pool->waitForDone();
    return !letGoByTheWatch;
}

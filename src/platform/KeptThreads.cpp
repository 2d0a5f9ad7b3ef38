#include "platform/KeptThreads.h"

#include "platform/DescriptorLimit.h"

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Where the pool's first tasks wait until every thread runs, or until the
// maker gives up and lets them all go.
struct StartGate
{
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;

    void release()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

// How often the maker asks whether to give up while the threads start.
constexpr auto giveUpPoll = std::chrono::milliseconds(10);

// Descriptors left for files and sockets when the threads are counted
// against the limit.
constexpr long keptForFiles = 8;

} // namespace

void KeptThreads::makeAll(QThreadPool &pool, const std::function<bool()> &giveUp)
{
    // Idle threads never end, so none is made again later.
    pool.setExpiryTimeout(-1);
    // No more threads than the descriptor limit leaves room for: a process
    // started under a low limit serves with fewer threads (or fails to
    // serve, saying why) rather than end as one of them starts.
    const long limit = DescriptorLimit::current();
    if (limit >= 0) {
        const long room = limit - std::max(0L, DescriptorLimit::openNow(limit)) - keptForFiles;
        if (room < pool.maxThreadCount())
            pool.setMaxThreadCount(int(std::max(1L, room)));
    }
    // As many tasks as the pool has threads, each waiting until all of them
    // run: the pool has to make every thread to run them.
    const int threads = std::max(1, pool.maxThreadCount());
    auto gate = std::make_shared<StartGate>();
    const auto stopping = [&giveUp] { return giveUp && giveUp(); };
    for (int i = 0; i < threads; ++i) {
        if (stopping()) {
            gate->release();
            return;
        }
        pool.start([gate, threads] {
            std::unique_lock lock(gate->mutex);
            if (++gate->arrived == threads)
                gate->open = true;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&gate] { return gate->open; });
        });
    }
    std::unique_lock lock(gate->mutex);
    while (!gate->changed.wait_for(lock, giveUpPoll, [&gate] { return gate->open; })) {
        lock.unlock();
        const bool stop = stopping();
        lock.lock();
        if (stop) {
            gate->open = true;
            gate->changed.notify_all();
            return;
        }
    }
}

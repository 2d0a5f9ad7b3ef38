#include "platform/KeptThreads.h"

#include <QThreadPool>

#include <algorithm>
#include <latch>
#include <memory>

void KeptThreads::makeAll(QThreadPool &pool)
{
    // Idle threads never end, so none is made again later.
    pool.setExpiryTimeout(-1);
    // As many tasks as the pool has threads, each waiting until all of them
    // run: the pool has to make every thread to run them.
    const int threads = std::max(1, pool.maxThreadCount());
    auto started = std::make_shared<std::latch>(threads);
    for (int i = 0; i < threads; ++i)
        pool.start([started] { started->arrive_and_wait(); });
    started->wait();
}

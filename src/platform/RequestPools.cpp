#include "platform/RequestPools.h"

#include <QList>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace {
struct Registry
{
    std::mutex lock;
    QList<QThreadPool *> pools;
};

Registry &registry()
{
    // Never destroyed: pools made for the whole run leave it only with the
    // process.
    static Registry *instance = new Registry;
    return *instance;
}

QList<QThreadPool *> snapshot()
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    return r.pools;
}
} // namespace

void RequestPools::add(QThreadPool *pool)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    if (!r.pools.contains(pool))
        r.pools.append(pool);
}

void RequestPools::remove(QThreadPool *pool)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    r.pools.removeAll(pool);
}

bool RequestPools::waitForDone(int msecs)
{
    // Waited for outside the lock, so a pool made meanwhile by a worker (a
    // job's pool on its first use) is not held up adding itself.
    bool idle = true;
    for (QThreadPool *pool : snapshot())
        idle = pool->waitForDone(msecs) && idle;
    return idle;
}

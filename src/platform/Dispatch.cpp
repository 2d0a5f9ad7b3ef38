#include "platform/Dispatch.h"

#include "platform/RequestPools.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace {
QThreadPool *createBackgroundPool()
{
    auto *pool = new QThreadPool;
    // Its threads mostly sleep on sockets, so it may hold more of them than
    // there are cores.
    pool->setMaxThreadCount(std::max(16, QThread::idealThreadCount() * 2));
    // Like Qt's global pool: a normal quit waits for the work still running,
    // from the application object's destructor; an exit() that skips it (the
    // X display going away) is not held up by a worker.
    if (QCoreApplication::instance())
        qAddPostRoutine([] { backgroundPool().waitForDone(); });
    RequestPools::add(pool);
    return pool;
}
// The nice value of the low-priority pool's threads: at 10 a thread weighs a
// tenth of one at 0 when both want the same processor.
constexpr int lowPriorityNice = 10;

QThreadPool *createLowPriorityPool()
{
    auto *pool = new QThreadPool;
    // Computing more than waiting: about a core's worth of them.
    pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
    if (QCoreApplication::instance())
        qAddPostRoutine([] { lowPriorityPool().waitForDone(); });
    RequestPools::add(pool);
    return pool;
}
} // namespace

QThreadPool &lowPriorityPool()
{
    static QThreadPool *pool = createLowPriorityPool();
    return *pool;
}

void runInBackgroundLowPriority(std::function<void()> fn)
{
    lowPriorityPool().start([fn = std::move(fn)] {
        lowerThreadPriority();
        fn();
    });
}

void lowerThreadPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // Linux gives each thread its own nice value; the id of this thread is
    // the one to name. Raising it needs no privilege.
    const int current = getpriority(PRIO_PROCESS, id_t(gettid()));
    if (current < lowPriorityNice)
        setpriority(PRIO_PROCESS, id_t(gettid()), lowPriorityNice);
}

QThreadPool &backgroundPool()
{
    static QThreadPool *pool = createBackgroundPool();
    return *pool;
}

void runInBackground(std::function<void()> fn)
{
    backgroundPool().start(std::move(fn));
}

void runOnMain(QObject *context, std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;   // no event loop will ever run it
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    // Posted to the application object, which lives on the main thread, so the
    // call runs there whatever thread the context belongs to.
    QMetaObject::invokeMethod(app, [guarded, guard, fn = std::move(fn)] {
        if (guarded && !guard)
            return;
        fn();
    }, Qt::QueuedConnection);
}

void adoptOnMainThread(QObject *object)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !object || object->thread() == app->thread())
        return;
    object->moveToThread(app->thread());
}

#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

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
    return pool;
}
} // namespace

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

#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

void runInBackground(std::function<void()> fn)
{
    QThreadPool::globalInstance()->start(std::move(fn));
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

#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QThreadPool;

// The pool for work that waits: requests to the daemons, file and network
// reads. It is kept apart from Qt's global pool because Qt's raster painting
// splits large fills over the global pool and waits for them; with the global
// pool's threads (one per core) all blocked on a slow daemon, the window would
// stop painting until the daemon answered.
QThreadPool &backgroundPool();

// Runs `fn` on a thread of the background pool.
void runInBackground(std::function<void()> fn);

// The pool for background work nobody is waiting for: lists worked out ahead
// of a click, panels brought up to date after a change. Its threads run at a
// lower priority than the others (a higher nice value), so that on a busy
// machine the window and the loads a user waits for get a processor first.
// Not for work the window waits on, nor for short jobs handed over by the
// window while it works (a low thread put aside while it holds the pool's or
// the allocator's lock would hold the window with it).
QThreadPool &lowPriorityPool();

// Runs `fn` on a thread of the low-priority pool.
void runInBackgroundLowPriority(std::function<void()> fn);

// Gives the calling thread the low-priority pool's priority; for work handed
// to lowPriorityPool() directly. Once lowered, a thread stays low.
void lowerThreadPriority();

// Queues `fn` to the main thread. When `context` is given and has been
// destroyed by the time the call comes up, the call is dropped, so a view that
// closed while its request ran is never touched. A null context means no guard.
void runOnMain(QObject *context, std::function<void()> fn);

// The form for a call queued from a worker thread: `guard` was taken on the
// main thread when the work was handed out, so an object destroyed meanwhile
// is never touched. (Passing a raw `this` from the worker would build the
// guard there, from an object the main thread may already have freed.)
template<typename T>
void runOnMain(QPointer<T> guard, std::function<void()> fn)
{
    runOnMain(nullptr, [guard = std::move(guard), fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

// The form for a call that carries a large result from a worker (lists of
// many thousand records): `fn(object, result)` runs on the main thread while
// `guard`'s object lives. When the object was destroyed meanwhile (the user
// left the page while it loaded), the result is let go on a background thread
// instead, not on the main thread between two frames.
template<typename T, typename Result, typename Fn>
void deliverOnMain(QPointer<T> guard, Result result, Fn fn)
{
    // Shared so that the call stays copyable as std::function wants it; this
    // call is its only holder.
    auto held = std::make_shared<Result>(std::move(result));
    runOnMain(nullptr, [guard = std::move(guard), held = std::move(held), fn = std::move(fn)]() mutable {
        if (guard)
            fn(guard.data(), std::move(*held));
        else
            runInBackground([held = std::move(held)] {});
    });
}

// Gives a newly created object (and its children) to the main thread, so its
// timers and queued calls run there whichever thread created it. For shared
// services made on first use; call it on the creating thread, before anybody
// else sees the object. Does nothing before the application object exists.
void adoptOnMainThread(QObject *object);

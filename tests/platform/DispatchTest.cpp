#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// Processes main-thread events until `done` holds or two seconds passed.
template<typename Pred>
bool spinUntil(Pred done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
} // namespace

TEST(Dispatch, BackgroundWorkRunsOffMainAndResultComesBackOnMain)
{
    QObject context;
    std::atomic<QThread *> workerThread = nullptr;
    QThread *callbackThread = nullptr;
    runInBackground([&] {
        workerThread = QThread::currentThread();
        runOnMain(&context, [&] { callbackThread = QThread::currentThread(); });
    });
    ASSERT_TRUE(spinUntil([&] { return callbackThread != nullptr; }));
    EXPECT_NE(workerThread.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(callbackThread, QCoreApplication::instance()->thread());
}

TEST(Dispatch, CallForDestroyedContextIsDropped)
{
    bool ranForDestroyed = false;
    bool ranForLiving = false;
    bool ranWithoutContext = false;
    QObject living;
    auto *doomed = new QObject;
    std::atomic_bool queued = false;
    runInBackground([&] {
        runOnMain(doomed, [&] { ranForDestroyed = true; });
        runOnMain(&living, [&] { ranForLiving = true; });
        runOnMain(nullptr, [&] { ranWithoutContext = true; });
        queued = true;
    });
    while (!queued)
        QThread::msleep(1);
    delete doomed;   // before the main thread gets to the queued calls
    ASSERT_TRUE(spinUntil([&] { return ranForLiving && ranWithoutContext; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ranForDestroyed);
}

TEST(Dispatch, ContextOnAnotherThreadStillRunsOnMain)
{
    QThread thread;
    thread.start();
    QObject context;
    context.moveToThread(&thread);
    QThread *ranOn = nullptr;
    runOnMain(&context, [&] { ranOn = QThread::currentThread(); });
    ASSERT_TRUE(spinUntil([&] { return ranOn != nullptr; }));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    context.moveToThread(QCoreApplication::instance()->thread());
    thread.quit();
    thread.wait();
}

// Qt's raster painting splits large fills over its global pool and waits for
// them. Background work that sleeps on a daemon must leave that pool free,
// even when there is more of it than there are cores.
TEST(Dispatch, WaitingBackgroundWorkLeavesQtsGlobalPoolFree)
{
    QThreadPool *global = QThreadPool::globalInstance();
    const int blockers = std::max(global->maxThreadCount(), 2);
    QSemaphore release;
    std::atomic<int> started = 0;
    for (int i = 0; i < blockers; ++i)
        runInBackground([&] {
            ++started;
            release.acquire();
        });
    ASSERT_TRUE(spinUntil([&] { return started.load() == std::min(blockers, backgroundPool().maxThreadCount()); }));

    std::atomic<bool> painted = false;
    EXPECT_TRUE(global->tryStart([&] { painted = true; }));
    EXPECT_TRUE(spinUntil([&] { return painted.load(); }));

    release.release(blockers);
    EXPECT_TRUE(backgroundPool().waitForDone(5000));
}

// A call queued from a worker with a guard taken on the main thread is
// dropped when its object went while the work ran, and made when it lives.
TEST(Dispatch, GuardTakenOnMainDropsTheCallForAnObjectDestroyedMeanwhile)
{
    auto *gone = new QObject;
    QObject living;
    QPointer<QObject> goneGuard(gone);
    QPointer<QObject> livingGuard(&living);
    QSemaphore destroyed;
    std::atomic<int> queued = 0;
    bool ranForGone = false;
    bool ranForLiving = false;
    runInBackground([&, goneGuard, livingGuard] {
        destroyed.acquire();
        runOnMain(goneGuard, [&] { ranForGone = true; });
        runOnMain(livingGuard, [&] { ranForLiving = true; });
        ++queued;
    });
    delete gone;
    destroyed.release();
    ASSERT_TRUE(spinUntil([&] { return queued.load() == 1 && ranForLiving; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ranForGone);
}

namespace {
// A result that notes the thread it is let go on; a moved-from one notes nothing.
struct NotedResult
{
    std::shared_ptr<std::atomic<QThread *>> freedOn;
    int value = 0;
    NotedResult(std::shared_ptr<std::atomic<QThread *>> noted, int v) : freedOn(std::move(noted)), value(v) {}
    NotedResult(NotedResult &&other) noexcept : freedOn(std::move(other.freedOn)), value(other.value) {}
    NotedResult &operator=(NotedResult &&) = delete;
    ~NotedResult()
    {
        if (freedOn)
            freedOn->store(QThread::currentThread());
    }
};
} // namespace

// A large result queued for an object destroyed meanwhile is let go on a
// background thread, not on the main thread; one for a living object is
// handed to it on the main thread.
TEST(Dispatch, AResultForAnObjectDestroyedMeanwhileIsLetGoOffTheMainThread)
{
    auto *gone = new QObject;
    QObject living;
    auto goneFreedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
    auto livingFreedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
    QSemaphore destroyed;
    std::atomic<int> queued = 0;
    bool ranForGone = false;
    QThread *ranForLivingOn = nullptr;
    int livingValue = 0;
    runInBackground([&, goneGuard = QPointer<QObject>(gone), livingGuard = QPointer<QObject>(&living)] {
        destroyed.acquire();
        deliverOnMain(goneGuard, NotedResult(goneFreedOn, 1), [&](QObject *, NotedResult) { ranForGone = true; });
        deliverOnMain(livingGuard, NotedResult(livingFreedOn, 2), [&](QObject *object, NotedResult result) {
            EXPECT_EQ(object, &living);
            ranForLivingOn = QThread::currentThread();
            livingValue = result.value;
        });
        ++queued;
    });
    delete gone;
    destroyed.release();
    ASSERT_TRUE(spinUntil([&] { return queued.load() == 1 && ranForLivingOn && goneFreedOn->load(); }));
    EXPECT_FALSE(ranForGone);
    EXPECT_NE(goneFreedOn->load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(ranForLivingOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(livingValue, 2);
    EXPECT_TRUE(backgroundPool().waitForDone(5000));
}

// Work nobody waits for runs below the priority of the rest: its thread has a
// higher nice value than the caller's and than the background pool's, and
// work handed to the background pool is not lowered by it.
TEST(Dispatch, LowPriorityWorkRunsBelowTheBackgroundPool)
{
    const auto niceOfThisThread = [] { return getpriority(PRIO_PROCESS, id_t(gettid())); };
    const int mainNice = niceOfThisThread();
    std::atomic<int> lowNice = -100;
    std::atomic<int> backgroundNice = -100;
    for (int round = 0; round < 2; ++round) {
        lowNice = -100;
        backgroundNice = -100;
        runInBackgroundLowPriority([&] { lowNice = niceOfThisThread(); });
        ASSERT_TRUE(spinUntil([&] { return lowNice != -100; }));
        runInBackground([&] { backgroundNice = niceOfThisThread(); });
        ASSERT_TRUE(spinUntil([&] { return backgroundNice != -100; }));
        EXPECT_GT(lowNice.load(), mainNice);
        EXPECT_EQ(backgroundNice.load(), mainNice);
    }
    EXPECT_EQ(niceOfThisThread(), mainNice);
}

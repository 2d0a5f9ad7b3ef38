#include "platform/KeptThreads.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

// A stop while the threads are made ends the wait for them: the maker
// returns after the stop is seen, and none of the tasks that held the
// threads is left waiting, so the pool runs work and can be waited for.
TEST(KeptThreads, AStopWhileTheThreadsAreMadeEndsTheWaitAndLeavesNoTaskWaiting)
{
    for (const int askedBeforeTheStop : {0, 1, 5, 20}) {
        SCOPED_TRACE(askedBeforeTheStop);
        QThreadPool pool;
        pool.setMaxThreadCount(64);
        std::atomic<int> asked{0};
        KeptThreads::makeAll(pool, [&] { return asked.fetch_add(1) >= askedBeforeTheStop; });
        EXPECT_GT(asked.load(), askedBeforeTheStop);
        std::atomic<bool> ran{false};
        pool.start([&ran] { ran = true; });
        // Far longer than any task here takes; a task left waiting never ends.
        EXPECT_TRUE(pool.waitForDone(60000));
        EXPECT_TRUE(ran.load());
    }
}

// Without a stop every thread is made before it returns, and kept.
TEST(KeptThreads, EveryThreadRunsWhenNoStopComes)
{
    QThreadPool pool;
    pool.setMaxThreadCount(16);
    KeptThreads::makeAll(pool, [] { return false; });
    EXPECT_EQ(pool.expiryTimeout(), -1);
    EXPECT_TRUE(pool.waitForDone(60000));
}

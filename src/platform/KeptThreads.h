#pragma once

#include <functional>

class QThreadPool;

// Makes every thread a pool may run now, while descriptors are plentiful,
// and keeps them for the life of the pool. Each Qt thread takes a descriptor
// for its event loop's wake-up as it starts, and ends the process when it
// finds none; a pool that made its threads on demand, or remade them after
// they were idle for a while, could start one when the process's
// connections and files hold every descriptor.
class KeptThreads
{
public:
    // Returns once every thread runs, or as soon as `giveUp` (asked while
    // the threads are made and waited for) says the process is stopping:
    // on a busy machine making dozens of threads can take longer than a stop
    // may, and the threads not made yet are no longer needed then. The
    // threads made are free for the pool's work either way.
    static void makeAll(QThreadPool &pool, const std::function<bool()> &giveUp = {});
};

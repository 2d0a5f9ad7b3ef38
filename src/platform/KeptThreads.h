#pragma once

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
    static void makeAll(QThreadPool &pool);
};

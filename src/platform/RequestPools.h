#pragma once

class QThreadPool;

// The thread pools whose work may send a request to a daemon: the background
// and low-priority pools, and the pools a store or a job keeps for itself.
// Each such pool adds itself here when it is made and leaves when it goes, so
// that whoever must know "every request started so far has had its reply"
// (a test's barrier) can wait for all of them without knowing each by name.
class RequestPools
{
public:
    static void add(QThreadPool *pool);
    static void remove(QThreadPool *pool);
    // Waits up to `msecs` for each pool in turn to have nothing queued or
    // running; true when every one of them was idle. The main thread's queued
    // calls do not run meanwhile.
    static bool waitForDone(int msecs);
};

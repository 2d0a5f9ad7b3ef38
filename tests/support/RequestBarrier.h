#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

// Stands for "nothing else was sent" in a test: waits until every request the
// application had started towards a daemon has reached it, without guessing
// a time. The main thread's queued calls run and every pool that sends
// requests (the background and low-priority pools, the jobs' pool and the
// stores' own writers, as listed in RequestPools) is waited for until all are
// idle at once, so a request started on any of them has had its reply; then a
// marker request goes through the background pool and the same socket, and is
// waited for. A request still only planned on a timer of the main thread is
// not covered: wait for that timer's own outcome first.
class RequestBarrier
{
public:
    // Runs the main thread's queued calls until every pool that sends requests
    // has nothing queued or running; the calls they queued on their way out
    // run too, and may start more work, which is waited for in turn. For
    // work that reaches no socket of the test's. False after `timeout`.
    static bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // The marker's bytes: a request no daemon knows, answered with an error.
    static QByteArray marker();
    // True once the marker had its reply (or the daemon closed on it); false
    // when the pool or the marker was not done within `timeout`.
    static bool pass(const QString &socketPath, std::chrono::milliseconds timeout = std::chrono::seconds(15));
};

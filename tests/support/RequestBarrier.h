#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

// Stands for "nothing else was sent" in a test: waits until every request the
// application had started towards a daemon has reached it, without guessing
// a time. The main thread's queued calls run and the background pool (where
// the clients of both daemons run their requests) is waited for until it is
// idle, so a request started by any of them has had its reply; then a marker
// request goes through the same pool and socket, and is waited for.
class RequestBarrier
{
public:
    // The marker's bytes: a request no daemon knows, answered with an error.
    static QByteArray marker();
    // True once the marker had its reply (or the daemon closed on it); false
    // when the pool or the marker was not done within `timeout`.
    static bool pass(const QString &socketPath, std::chrono::milliseconds timeout = std::chrono::seconds(15));
};

/*
 * Alternates between delivering the main thread's events and asking the request pools whether they
 * are idle, until both have come to rest. pass() does this before and after sending its marker,
 * with one deadline for the whole sequence.
 */
#include "support/RequestBarrier.h"

#include "platform/Dispatch.h"
#include "platform/RequestPools.h"
#include "platform/UnixSocketClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <memory>

namespace {
bool settleBy(const QDeadlineTimer &deadline)
{
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The short wait returns to the event loop often, so calls queued by running work are
        // delivered meanwhile.
        if (RequestPools::waitForDone(5)) {
            // Work that just finished may have queued calls that start more; a zero wait then only
            // asks whether the pools are still idle.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (RequestPools::waitForDone(0))
                return true;
        }
        if (deadline.hasExpired())
            return false;
    }
}
} // namespace

bool RequestBarrier::settle(std::chrono::milliseconds timeout)
{
    return settleBy(QDeadlineTimer(timeout));
}

QByteArray RequestBarrier::marker()
{
    return QByteArrayLiteral("{\"module\":\"test\",\"cmd\":\"barrier\"}\n");
}

bool RequestBarrier::pass(const QString &socketPath, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    if (!settleBy(deadline))
        return false;
    // Shared with the background job, which may outlive this call when the deadline passes first.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    runInBackground([socketPath, timeout, answered] {
        UnixSocketClient::exchange(socketPath, marker(), timeout);
        answered->store(true);
    });
    while (!answered->load()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return settleBy(deadline);
}

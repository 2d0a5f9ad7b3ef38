#include "support/RequestBarrier.h"

#include "platform/Dispatch.h"
#include "platform/RequestPools.h"
#include "platform/UnixSocketClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <memory>

namespace {
// Runs the main thread's queued calls until every pool that sends requests has
// nothing queued or running; the calls they queued on their way out run too,
// and may start more work, which is waited for in turn.
bool settle(const QDeadlineTimer &deadline)
{
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (RequestPools::waitForDone(5)) {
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

QByteArray RequestBarrier::marker()
{
    return QByteArrayLiteral("{\"module\":\"test\",\"cmd\":\"barrier\"}\n");
}

bool RequestBarrier::pass(const QString &socketPath, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    if (!settle(deadline))
        return false;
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
    return settle(deadline);
}

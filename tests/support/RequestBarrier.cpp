#include "support/RequestBarrier.h"

#include "platform/Dispatch.h"
#include "platform/UnixSocketClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {
// Runs the main thread's queued calls until the background pool has nothing
// queued or running; the calls it queued on its way out run too.
bool settle(const QDeadlineTimer &deadline)
{
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (backgroundPool().waitForDone(5)) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (backgroundPool().waitForDone(0))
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

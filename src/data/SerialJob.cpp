/*
 * Passes work to a pool thread and its result back to the main thread. The busy flag and the
 * pending request have no lock, so request() must be called on the main thread, where delivered()
 * runs too.
 */
#include "data/SerialJob.h"

#include "platform/Dispatch.h"
#include "platform/RequestPools.h"

#include <QThreadPool>

SerialJob::SerialJob(QObject *parent, QThreadPool *pool)
    : QObject(parent)
    , m_pool(pool ? pool : SerialJob::pool())
{
}

QThreadPool *SerialJob::pool()
{
    static QThreadPool *instance = [] {
        auto *threads = new QThreadPool;
        // Few of these runs do any computing; most wait on a socket or a file.
        threads->setMaxThreadCount(16);
        threads->setExpiryTimeout(30000);
        RequestPools::add(threads);
        return threads;
    }();
    return instance;
}

void SerialJob::request(Work work)
{
    if (m_busy) {
        m_pending = std::move(work);
        return;
    }
    m_busy = true;
    start(std::move(work));
}

void SerialJob::start(Work work)
{
    QPointer<SerialJob> self(this);
    const bool low = m_pool == &lowPriorityPool();
    m_pool->start([self, low, work = std::move(work)] {
        if (low)
            lowerThreadPriority();
        Deliver deliver = work();
        // The guard was taken on the main thread and is only read there.
        runOnMain(nullptr, [self, deliver = std::move(deliver)] {
            if (!self)
                return;
            if (deliver)
                deliver();
            // The delivery may itself have destroyed the job, so the guard is read again.
            if (self)
                self->delivered();
        });
    });
}

void SerialJob::delivered()
{
    // The busy flag stays set here, so requests made during the next run are still held back.
    if (m_pending) {
        Work next = std::move(*m_pending);
        m_pending.reset();
        start(std::move(next));
        return;
    }
    m_busy = false;
    // Emitted after the flag is cleared, so a slot calling request() starts a run at once.
    Q_EMIT idle();
}

#include "moc_SerialJob.cpp"

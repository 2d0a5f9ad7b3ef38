#pragma once

#include <QPointer>
#include <QObject>

#include <functional>
#include <optional>

class QThreadPool;

// One kind of background work of an object that lives on the main thread,
// run one at a time. The work runs on a pool thread and returns what to do
// with its result, which then runs on the main thread unless the job has been
// destroyed meanwhile. A request while a run is under way is remembered (a
// newer request replaces an older one) and starts once that run has
// delivered, so a burst of requests costs at most one extra run and no
// request is lost.
class SerialJob : public QObject
{
    Q_OBJECT
public:
    using Deliver = std::function<void()>;
    using Work = std::function<Deliver()>;

    // Runs on `pool`; by default on SerialJob::pool(). On lowPriorityPool()
    // the work runs at that pool's priority.
    explicit SerialJob(QObject *parent = nullptr, QThreadPool *pool = nullptr);

    void request(Work work);
    // From the request until its result has been delivered (and that of any
    // request made meanwhile).
    bool isBusy() const { return m_busy; }

    // The pool for work that may wait on a daemon: its own threads, so such
    // waits never hold the threads of the global pool. Never destroyed; a
    // run still waiting at exit ends with the process.
    static QThreadPool *pool();

Q_SIGNALS:
    // After the last delivery of a run of requests.
    void idle();

private:
    void start(Work work);
    void delivered();

    QThreadPool *m_pool;
    bool m_busy = false;
    std::optional<Work> m_pending;
};

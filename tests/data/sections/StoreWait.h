#pragma once

#include "data/sections/GTDStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <optional>

// Waiting on the sections store, whose loads and writes run in the
// background and deliver on the main thread.
namespace StoreWait {

inline bool until(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Until every load the store has started has delivered.
inline bool settled(const GTDStore &store, int ms = 30000)
{
    return until([&] { return !store.isRefreshing(); }, ms);
}

// Runs one of the store's writes and waits for its outcome and the refresh
// that follows it.
inline std::optional<GTDWriteResult> write(GTDStore &store,
                                           const std::function<void(GTDStore::WriteDone)> &start,
                                           int ms = 30000)
{
    std::optional<GTDWriteResult> outcome;
    start([&](const GTDWriteResult &result) { outcome = result; });
    if (!until([&] { return outcome && !store.isRefreshing(); }, ms))
        return std::nullopt;
    return outcome;
}

inline std::optional<GTDWriteResult> addToInbox(GTDStore &store, const QString &title)
{
    return write(store, [&](GTDStore::WriteDone done) { store.addToInbox(title, std::move(done)); });
}

inline std::optional<GTDWriteResult> archiveDoneTasks(GTDStore &store)
{
    return write(store, [&](GTDStore::WriteDone done) { store.archiveDoneTasks(std::move(done)); });
}

} // namespace StoreWait

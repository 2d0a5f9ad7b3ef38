#include "halvornd/store/HeldWrites.h"

#include "halvornd/server/DaemonLog.h"
#include "halvornd/server/RequestError.h"

#include "platform/BoundedFileAccess.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <condition_variable>
#include <system_error>
#include <thread>

namespace {

// The writer lock the calling thread holds for its change, and the entries
// that change named.
thread_local std::mutex *heldWritesLock = nullptr;
thread_local QStringList heldWritesEntries;

// The files whose writes are held, and the entries their changes named
// (entry -> file).
struct HeldWritesRegistry
{
    std::mutex mutex;
    QHash<QString, int> files; // path -> held writes of it
    QHash<QString, QString> entries;
};

HeldWritesRegistry &heldWritesRegistry()
{
    static HeldWritesRegistry registry;
    return registry;
}

RequestError heldWriteError(const QString &path)
{
    return RequestError::io(QStringLiteral("Cannot change %1 now: a write of it waits for its folder, which does not answer")
                                .arg(QFileInfo(path).fileName()));
}

// One write on a helper thread and whether it ended.
struct HeldWritesRun
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

} // namespace

HeldWrites::Holding::Holding(std::mutex &writerLock) : m_previous(heldWritesLock)
{
    heldWritesLock = &writerLock;
    heldWritesEntries.clear();
}

HeldWrites::Holding::~Holding()
{
    heldWritesLock = m_previous;
    heldWritesEntries.clear();
}

void HeldWrites::noteEntry(const QString &id)
{
    if (heldWritesLock && !id.isEmpty() && !heldWritesEntries.contains(id))
        heldWritesEntries << id;
}

void HeldWrites::refuseIfHeld(const QString &path)
{
    HeldWritesRegistry &registry = heldWritesRegistry();
    std::lock_guard lock(registry.mutex);
    if (registry.files.contains(path))
        throw heldWriteError(path);
}

void HeldWrites::refuseIfEntryHeld(const QString &id)
{
    HeldWritesRegistry &registry = heldWritesRegistry();
    std::lock_guard lock(registry.mutex);
    if (const auto it = registry.entries.constFind(id); it != registry.entries.constEnd())
        throw heldWriteError(*it);
}

bool HeldWrites::isHeld(const QString &path)
{
    HeldWritesRegistry &registry = heldWritesRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.files.contains(path);
}

void HeldWrites::runErased(const QString &path, std::function<void()> write, const std::function<void()> &onHeld)
{
    // Outside a change that holds the writer lock (a start's scan, a unit of
    // its own) there is no lock to give up: written here.
    if (!heldWritesLock) {
        write();
        return;
    }
    auto run = std::make_shared<HeldWritesRun>();
    // The write refers to the caller's data: the caller waits for its end
    // whatever happens (only the process ending cuts that wait short).
    try {
        std::thread([run, &write] {
            write();
            {
                std::lock_guard lock(run->mutex);
                run->done = true;
            }
            run->ended.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: written here, as without a bound.
        write();
        return;
    }
    std::unique_lock waiting(run->mutex);
    if (run->ended.wait_for(waiting, BoundedFileAccess::bound(), [&run] { return run->done; }))
        return;
    waiting.unlock();
    if (onHeld)
        onHeld();
    HeldWritesRegistry &registry = heldWritesRegistry();
    const QStringList entries = heldWritesEntries;
    {
        std::lock_guard lock(registry.mutex);
        ++registry.files[path];
        for (const QString &id : entries)
            registry.entries.insert(id, path);
    }
    DaemonLog::warn(QStringLiteral("write"), QStringLiteral("the write of %1 waits for its folder, which does not answer; "
                                                           "changes of other files go on meanwhile")
                                                 .arg(path));
    std::mutex *writerLock = heldWritesLock;
    if (writerLock)
        writerLock->unlock();
    waiting.lock();
    run->ended.wait(waiting, [&run] { return run->done; });
    waiting.unlock();
    if (writerLock)
        writerLock->lock();
    {
        std::lock_guard lock(registry.mutex);
        if (--registry.files[path] <= 0)
            registry.files.remove(path);
        for (const QString &id : entries)
            if (registry.entries.value(id) == path)
                registry.entries.remove(id);
    }
    DaemonLog::info(QStringLiteral("write"), QStringLiteral("the held write of %1 ended: its folder answered again").arg(path));
}

#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Writes of org files held by a folder that does not answer (a network
// folder whose server stopped in the middle of a write). Each write runs on
// a helper thread; one that has not ended within BoundedFileAccess's bound
// gives the writer lock up while it waits, so that changes of other files
// go on, one after the other as ever. Until it ends, its file and the
// entries its change named are held: another change of them answers
// io_error naming the file. Once the folder answers, the write takes the
// writer lock again and its change goes on as it would have.
class HeldWrites
{
public:
    // Marks the calling thread as holding `writerLock` for one change (or one
    // look after moves): a write held meanwhile gives that lock up while it
    // waits. The entries the change names are noted from here on.
    class Holding
    {
    public:
        explicit Holding(std::mutex &writerLock);
        ~Holding();
        Holding(const Holding &) = delete;
        Holding &operator=(const Holding &) = delete;

    private:
        std::mutex *m_previous;
    };

    // The change on the calling thread names entry `id` (it is changed,
    // moved or removed).
    static void noteEntry(const QString &id);

    // Runs `write` (a write of `path`) on a helper thread and returns what
    // it returns. When it has not ended within the bound, `onHeld` is called
    // (still under the writer lock), the file and the noted entries are held
    // and the writer lock is given up until the write ends. Outside a
    // Holding, `write` runs on the calling thread.
    template <class R>
    static R run(const QString &path, std::function<R()> write, const std::function<void()> &onHeld = {})
    {
        auto result = std::make_shared<std::optional<R>>();
        runErased(path, [result, write = std::move(write)] { result->emplace(write()); }, onHeld);
        return std::move(**result);
    }

    // RequestError(io_error) naming the file when `path` is held by a write.
    static void refuseIfHeld(const QString &path);
    // The same when the entry `id` is named by a change whose write is held.
    static void refuseIfEntryHeld(const QString &id);
    // Whether a held write waits on `path`.
    static bool isHeld(const QString &path);

private:
    static void runErased(const QString &path, std::function<void()> write, const std::function<void()> &onHeld);
};

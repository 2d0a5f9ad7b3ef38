#include "platform/BoundedFileAccess.h"

#include <QFile>
#include <QHash>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

using Look = std::function<std::function<void()>(qsizetype, const QString &)>;

// The looks one caller waits for, taken in turn by one helper.
struct BoundedFileBatch
{
    QStringList paths;
    Look look;
    qsizetype next = 0;     // the index the helper takes next
    qsizetype current = -1; // the index the helper is in (-1: none)
    Clock::time_point since; // when it began it
    // The path of the current index is a link (set before the look at it):
    // a look that waits then waits where the link leads, not in its folder.
    std::atomic<bool> currentIsLink = false;
    std::atomic<bool> finished = false; // set under the mutex; also read without it
    // The caller stopped waiting: the helper takes no further index and
    // stores nothing more. `stalledFolder` names the folder it was given up
    // on (empty when the process is stopping).
    bool abandoned = false;
    QString stalledFolder;
    bool stalledLink = false; // `stalledFolder` names a link given up on
    std::condition_variable progressed;
};

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

// Whether `path` names a link itself (not what it leads to). A look at it
// that does not answer in the link's own folder waits there, so that
// folder is charged with it all the same.
bool isLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Everything under one mutex: the batches waiting for a helper, the idle
// helpers, and the folders a helper still waits in.
struct BoundedFileHelpers
{
    std::mutex mutex;
    std::condition_variable work;
    std::deque<std::shared_ptr<BoundedFileBatch>> queue;
    qsizetype idle = 0;
    int stuck = 0;
    // Folders given up on -> the helpers waiting in them: "a/b" for a file
    // of a/b that did not answer, "a/b/" for the folder itself.
    QHash<QString, int> stalledFolders;
    // Links given up on -> the helpers waiting where they lead: a file that
    // is a link waits on another server than the files beside it, which
    // still answer. Only looks at the link itself count as not answering;
    // a look at it as a folder ("a/b/", a walk's, which looks at the link
    // and where it leads) is its own and charged to itself.
    QHash<QString, int> stalledLinks;
    std::function<void(bool, const QString &)> log;
    std::function<bool()> stopping;

    void tell(bool warning, const QString &message) const
    {
        if (log)
            log(warning, message);
    }

    // Whether a look at `path` would wait for a server given up on: a file
    // of a folder one of whose files did not answer, or anything below a
    // folder (a path ending in '/') that did not answer itself, which lies
    // on the same server; or a link given up on.
    bool stalled(const QString &path) const
    {
        if (!stalledLinks.isEmpty() && stalledLinks.contains(path))
            return true;
        if (stalledFolders.isEmpty())
            return false;
        if (stalledFolders.contains(folderOf(path)))
            return true;
        for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash >= 0;
             slash = path.indexOf(QLatin1Char('/'), slash + 1))
            if (stalledFolders.contains(path.left(slash + 1)))
                return true;
        return false;
    }

    // The folder given up on for a helper left waiting no longer counts.
    void comesBack(const QString &folder, bool link, const QString &path)
    {
        --stuck;
        QHash<QString, int> &stalls = link ? stalledLinks : stalledFolders;
        if (auto it = stalls.find(folder); it != stalls.end() && --*it <= 0)
            stalls.erase(it);
        tell(false, QStringLiteral("%1 answers again").arg(path));
    }
};

// Never destroyed: a helper left waiting may come back while the process ends.
BoundedFileHelpers &helpers()
{
    static auto *const shared = new BoundedFileHelpers;
    return *shared;
}

// Runs the batch's looks in turn until it is finished or given up on.
void serveBatch(BoundedFileHelpers &h, BoundedFileBatch &batch, std::unique_lock<std::mutex> &lock)
{
    while (!batch.abandoned && batch.next < batch.paths.size()) {
        const qsizetype i = batch.next++;
        const QString &path = batch.paths.at(i);
        if (h.stalled(path))
            continue; // left without a result: not answering
        batch.current = i;
        batch.since = Clock::now();
        batch.currentIsLink.store(false, std::memory_order_relaxed);
        lock.unlock();
        // A look at a folder (a trailing '/') is charged to that folder
        // anyway; one at a file is charged to the link when it is one.
        if (!path.endsWith(QLatin1Char('/')) && isLink(path))
            batch.currentIsLink.store(true, std::memory_order_release);
        std::function<void()> store = batch.look(i, path);
        lock.lock();
        batch.current = -1;
        if (batch.abandoned) {
            // Back from a wait the caller gave up on: the folder answers again.
            if (!batch.stalledFolder.isEmpty())
                h.comesBack(batch.stalledFolder, batch.stalledLink, path);
            return;
        }
        // The caller is not woken for each look: it looks at the one in
        // progress when the bound of the one it saw would pass.
        store();
    }
    batch.finished = true;
    batch.progressed.notify_all();
}

void helperLoop()
{
    BoundedFileHelpers &h = helpers();
    std::unique_lock lock(h.mutex);
    for (;;) {
        ++h.idle;
        // Sleeps until there is work: a thread woken from a wait runs soon
        // even on a busy machine, where one yielding to look again gives its
        // turn to every other runnable thread, once per hand-over of a walk.
        h.work.wait(lock, [&h] { return !h.queue.empty(); });
        --h.idle;
        const std::shared_ptr<BoundedFileBatch> batch = std::move(h.queue.front());
        h.queue.pop_front();
        serveBatch(h, *batch, lock);
    }
}

std::atomic<quint64> handOvers{0};

// Hands the batch to a helper, made when none is idle; false when none can be made.
bool handOver(BoundedFileHelpers &h, const std::shared_ptr<BoundedFileBatch> &batch)
{
    handOvers.fetch_add(1, std::memory_order_relaxed);
    if (h.idle <= qsizetype(h.queue.size())) {
        try {
            std::thread(helperLoop).detach();
        } catch (const std::system_error &) {
            if (h.idle <= qsizetype(h.queue.size()))
                return false;
        }
    }
    h.queue.push_back(batch);
    h.work.notify_one();
    return true;
}

} // namespace

quint64 BoundedFileAccess::handOversMade()
{
    return handOvers.load(std::memory_order_relaxed);
}

std::chrono::milliseconds BoundedFileAccess::bound()
{
    return std::chrono::milliseconds(3000);
}

bool BoundedFileAccess::answers(const QString &path)
{
    BoundedFileHelpers &h = helpers();
    std::lock_guard lock(h.mutex);
    return !h.stalled(path);
}

QString BoundedFileAccess::notAnsweringReason()
{
    return QStringLiteral("not answering (no answer from its file system within %1 ms)").arg(bound().count());
}

void BoundedFileAccess::setLog(std::function<void(bool, const QString &)> log)
{
    BoundedFileHelpers &h = helpers();
    std::lock_guard lock(h.mutex);
    h.log = std::move(log);
}

void BoundedFileAccess::setStopping(std::function<bool()> stopping)
{
    BoundedFileHelpers &h = helpers();
    std::lock_guard lock(h.mutex);
    h.stopping = std::move(stopping);
}

void BoundedFileAccess::runAll(const QStringList &paths, Look look)
{
    BoundedFileHelpers &h = helpers();
    const auto limit = bound();
    std::unique_lock lock(h.mutex);
    qsizetype start = 0;
    while (start < paths.size()) {
        auto batch = std::make_shared<BoundedFileBatch>();
        batch->paths = paths;
        batch->look = look;
        batch->next = start;
        if (!handOver(h, batch)) {
            // No thread to be had: look here, as without a bound.
            lock.unlock();
            for (qsizetype i = start; i < paths.size(); ++i)
                look(i, paths.at(i))();
            return;
        }
        for (;;) {
            if (batch->finished)
                return;
            if (h.stopping && h.stopping()) {
                batch->abandoned = true;
                if (batch->current >= 0)
                    h.tell(false, QStringLiteral("%1: no longer waited for, the process is stopping")
                                      .arg(batch->paths.at(batch->current)));
                return;
            }
            const auto now = Clock::now();
            // Given up at the bound, or as soon as another look in the same
            // folder (or one holding it) was given up on: it waits for the
            // same server.
            if (batch->current >= 0
                && (now - batch->since >= limit || h.stalled(batch->paths.at(batch->current)))) {
                // Given up: this helper stays where it waits, and the rest
                // goes to another one.
                const QString &path = batch->paths.at(batch->current);
                const bool link = batch->currentIsLink.load(std::memory_order_acquire);
                batch->abandoned = true;
                batch->stalledFolder = path.endsWith(QLatin1Char('/')) || link ? path : folderOf(path);
                batch->stalledLink = link;
                ++(link ? h.stalledLinks : h.stalledFolders)[batch->stalledFolder];
                ++h.stuck;
                h.tell(true, QStringLiteral("%1 has not answered in %2 ms: %3 counts as not answering "
                                               "until it does (%4 looks still waiting)")
                                    .arg(path)
                                    .arg(std::chrono::duration_cast<std::chrono::milliseconds>(now - batch->since).count())
                                    .arg(link ? QStringLiteral("the link (not its folder)") : QStringLiteral("its folder"))
                                    .arg(h.stuck));
                start = batch->current + 1;
                break;
            }
            // Woken when the batch is finished; looks at the look in progress
            // when the bound of this one would pass, and now and then whether
            // the process stops.
            const auto deadline = batch->current >= 0 ? batch->since + limit : now + limit;
            batch->progressed.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(100)));
        }
    }
}

#include "data/SharedTaskItems.h"

#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "data/TaskListReader.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <future>
#include <mutex>

namespace {

struct KeptList
{
    std::mutex lock;
    QJsonArray rows;
    QList<TaskItem> items;
    bool built = false;
};

KeptList &kept()
{
    static KeptList list;
    return list;
}

// The kept list: the records of halvornd's task list in its order, each
// file's records one run of it, with the stamp halvornd gave that file's
// rows. And the read on its way.
struct LoadedList
{
    struct Run
    {
        QString stamp;
        qsizetype begin = 0;
        qsizetype count = 0;
    };
    std::mutex lock;
    std::optional<QList<TaskItem>> items;
    QStringList order;           // the files in list order
    QHash<QString, Run> runs;    // by path
    quint64 keptRead = 0;        // the read the kept list came from
    quint64 reads = 0;           // reads started
    SharedTaskItems::Stats stats;
    bool reading = false;
    quint64 readGeneration = 0;
    std::shared_future<std::optional<QList<TaskItem>>> read;
};

LoadedList &loadedTaskList()
{
    static LoadedList list;
    return list;
}

// The cache key whose invalidations start a new read.
const QString &taskListKey()
{
    static const QString key = QStringLiteral("gtd:tasks");
    return key;
}

// What one read makes of halvornd's reply and the list kept before it.
struct Spliced
{
    QList<TaskItem> items;
    QStringList order;
    QHash<QString, LoadedList::Run> runs;
    bool unchanged = false;
};

// The new list: each file's records from the kept list where halvornd gave
// the same stamp, from the reply where it did not.
Spliced splice(const TaskListReader::Listing &listing, const QList<TaskItem> &kept, const QStringList &keptOrder,
               const QHash<QString, LoadedList::Run> &keptRuns)
{
    // The rows sent, one run per file in list order.
    QHash<QString, std::pair<qsizetype, qsizetype>> sent;
    for (qsizetype i = 0; i < listing.rows.size();) {
        const QString &file = listing.rows.at(i).file;
        qsizetype end = i + 1;
        while (end < listing.rows.size() && listing.rows.at(end).file == file)
            ++end;
        sent.insert(file, {i, end - i});
        i = end;
    }
    Spliced out;
    out.order.reserve(listing.files.size());
    out.unchanged = listing.rows.isEmpty() && listing.files.size() == keptOrder.size();
    qsizetype total = 0;
    for (qsizetype f = 0; f < listing.files.size(); ++f) {
        const TaskListReader::FileStamp &file = listing.files.at(f);
        const auto keptRun = keptRuns.constFind(file.path);
        const bool same = keptRun != keptRuns.constEnd() && keptRun->stamp == file.stamp;
        out.unchanged = out.unchanged && same && keptOrder.at(f) == file.path;
        total += same ? keptRun->count : sent.value(file.path).second;
    }
    if (out.unchanged) {
        out.items = kept;
        out.order = keptOrder;
        out.runs = keptRuns;
        return out;
    }
    // Nothing kept is reused (the first read): the rows sent are the list.
    const bool allSent = std::none_of(listing.files.begin(), listing.files.end(), [&](const auto &file) {
        const auto keptRun = keptRuns.constFind(file.path);
        return keptRun != keptRuns.constEnd() && keptRun->stamp == file.stamp;
    });
    if (allSent && total == listing.rows.size()) {
        out.items = listing.rows;
        for (const TaskListReader::FileStamp &file : listing.files) {
            const auto [begin, count] = sent.value(file.path);
            out.runs.insert(file.path, LoadedList::Run{file.stamp, begin, count});
            out.order.append(file.path);
        }
        return out;
    }
    out.items.reserve(total);
    for (const TaskListReader::FileStamp &file : listing.files) {
        const auto keptRun = keptRuns.constFind(file.path);
        const bool same = keptRun != keptRuns.constEnd() && keptRun->stamp == file.stamp;
        const auto [begin, count] = same ? std::pair{keptRun->begin, keptRun->count} : sent.value(file.path);
        const QList<TaskItem> &from = same ? kept : listing.rows;
        out.runs.insert(file.path, LoadedList::Run{file.stamp, out.items.size(), count});
        out.order.append(file.path);
        // Copied straight into the new list, not into a slice of its own
        // first.
        for (qsizetype i = begin; i < begin + count; ++i)
            out.items.append(from.at(i));
    }
    return out;
}

} // namespace

QList<TaskItem> SharedTaskItems::of(const QJsonArray &rows)
{
    KeptList &k = kept();
    // Held while building, so a second screen asking with the same reply
    // waits for this list instead of building its own.
    std::lock_guard guard(k.lock);
    // The same reply compares equal at once (one shared array); a new reply
    // with the same rows keeps the records and their ids.
    if (k.built && k.rows == rows)
        return k.items;
    QList<TaskItem> items;
    items.reserve(rows.size());
    for (const QJsonValue &row : rows)
        items.append(TaskItem::fromJson(row.toObject()));
    k.rows = rows;
    k.items = items;
    k.built = true;
    return items;
}

std::optional<QList<TaskItem>> SharedTaskItems::load()
{
    LoadedList &l = loadedTaskList();
    const quint64 generation = GTDCache::shared().generation(taskListKey());
    std::promise<std::optional<QList<TaskItem>>> promise;
    std::shared_future<std::optional<QList<TaskItem>>> joined;
    QList<TaskItem> kept;
    QStringList keptOrder;
    QHash<QString, LoadedList::Run> keptRuns;
    quint64 read = 0;
    {
        std::lock_guard guard(l.lock);
        if (l.reading && l.readGeneration == generation) {
            joined = l.read;
        } else {
            l.reading = true;
            l.readGeneration = generation;
            l.read = promise.get_future().share();
            read = ++l.reads;
            if (l.items) {
                kept = *l.items;
                keptOrder = l.order;
                keptRuns = l.runs;
            }
        }
    }
    if (joined.valid())
        return joined.get();
    QHash<QString, QString> known;
    for (auto it = keptRuns.cbegin(); it != keptRuns.cend(); ++it)
        known.insert(it.key(), it->stamp);
    std::optional<TaskListReader::Listing> listing;
    if (const auto reply = HalvornClient::exchange(TaskListReader::request(known)))
        listing = TaskListReader::readListing(*reply);
    std::optional<QList<TaskItem>> items;
    Spliced spliced;
    if (listing && !listing->files.isEmpty())
        spliced = splice(*listing, kept, keptOrder, keptRuns);
    else if (listing)
        spliced.items = std::move(listing->rows); // the whole list, without files
    if (listing)
        items = spliced.items;
    {
        std::lock_guard guard(l.lock);
        // The newest read's list is kept; one that ended after a newer one
        // is only handed to its callers.
        if (items && read > l.keptRead) {
            l.items = items;
            l.order = std::move(spliced.order);
            l.runs = std::move(spliced.runs);
            l.keptRead = read;
            l.stats.reads += 1;
            l.stats.lastRowsRead = listing->rows.size();
            l.stats.rowsRead += quint64(listing->rows.size());
            l.stats.lastUnchanged = spliced.unchanged;
        }
        if (l.readGeneration == generation)
            l.reading = false;
    }
    promise.set_value(items);
    return items;
}

SharedTaskItems::Stats SharedTaskItems::stats()
{
    LoadedList &l = loadedTaskList();
    std::lock_guard guard(l.lock);
    return l.stats;
}

void SharedTaskItems::clear()
{
    {
        LoadedList &l = loadedTaskList();
        std::lock_guard guard(l.lock);
        l.items.reset();
        l.order.clear();
        l.runs.clear();
        l.stats = {};
    }
    KeptList &k = kept();
    std::lock_guard guard(k.lock);
    k.rows = QJsonArray();
    k.items.clear();
    k.built = false;
}

#include "data/SharedTaskItems.h"

#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "data/TaskListReader.h"

#include <QDateTime>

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

// The records of the last compact read, and the read on its way.
struct LoadedList
{
    std::mutex lock;
    std::optional<QList<TaskItem>> items;
    quint64 generation = 0;
    QDateTime expires;
    bool reading = false;
    quint64 readGeneration = 0;
    std::shared_future<std::optional<QList<TaskItem>>> read;
};

LoadedList &loadedTaskList()
{
    static LoadedList list;
    return list;
}

// The cache key whose invalidations drop the loaded records.
const QString &taskListKey()
{
    static const QString key = QStringLiteral("gtd:tasks");
    return key;
}

constexpr qint64 loadedListTtlMs = 10000;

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

std::optional<QList<TaskItem>> SharedTaskItems::load(bool forceRefresh)
{
    LoadedList &l = loadedTaskList();
    const quint64 generation = GTDCache::shared().generation(taskListKey());
    std::promise<std::optional<QList<TaskItem>>> promise;
    std::shared_future<std::optional<QList<TaskItem>>> joined;
    {
        std::lock_guard guard(l.lock);
        if (!forceRefresh && l.items && l.generation == generation
            && QDateTime::currentDateTimeUtc() < l.expires)
            return l.items;
        if (l.reading && l.readGeneration == generation) {
            joined = l.read;
        } else {
            l.reading = true;
            l.readGeneration = generation;
            l.read = promise.get_future().share();
        }
    }
    if (joined.valid())
        return joined.get();
    std::optional<QList<TaskItem>> items;
    if (const auto reply = HalvornClient::exchange(TaskListReader::request()))
        items = TaskListReader::read(*reply);
    {
        std::lock_guard guard(l.lock);
        // A write since the request was sent makes the records stale: handed
        // to this caller, not kept.
        if (items && GTDCache::shared().generation(taskListKey()) == generation) {
            l.items = items;
            l.generation = generation;
            l.expires = QDateTime::currentDateTimeUtc().addMSecs(loadedListTtlMs);
        }
        if (l.readGeneration == generation)
            l.reading = false;
    }
    promise.set_value(items);
    return items;
}

void SharedTaskItems::clear()
{
    {
        LoadedList &l = loadedTaskList();
        std::lock_guard guard(l.lock);
        l.items.reset();
    }
    KeptList &k = kept();
    std::lock_guard guard(k.lock);
    k.rows = QJsonArray();
    k.items.clear();
    k.built = false;
}

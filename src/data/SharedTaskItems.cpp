#include "data/SharedTaskItems.h"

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

void SharedTaskItems::clear()
{
    KeptList &k = kept();
    std::lock_guard guard(k.lock);
    k.rows = QJsonArray();
    k.items.clear();
    k.built = false;
}

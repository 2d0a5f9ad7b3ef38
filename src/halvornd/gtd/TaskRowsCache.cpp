#include "halvornd/gtd/TaskRowsCache.h"

#include "halvornd/gtd/TaskViews.h"
#include "halvornd/server/Dispatcher.h"

#include <QtConcurrent/QtConcurrentMap>

#include <numeric>

QByteArray TaskRowsCache::reply(const GtdModel &model)
{
    const TaskViews views(model);
    QList<int> files(model.files().size());
    std::iota(files.begin(), files.end(), 0);
    const QList<Rows> rows = QtConcurrent::blockingMapped(files, [this, &model, &views](int fi) {
        const std::shared_ptr<const FileSnapshot> &snapshot = model.files().at(fi);
        Rows out{snapshot, views.fileRowsKey(fi), {}};
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_rows.constFind(snapshot->path);
            if (it != m_rows.constEnd() && it->snapshot == snapshot && it->key == out.key) {
                out.json = it->json;
                return out;
            }
        }
        out.json = views.fileRows(fi);
        return out;
    });
    QList<QByteArray> chunks;
    chunks.reserve(rows.size());
    QHash<QString, Rows> kept;
    kept.reserve(rows.size());
    for (const Rows &r : rows) {
        chunks.append(r.json);
        kept.insert(r.snapshot->path, r);
    }
    {
        std::lock_guard lock(m_mutex);
        m_rows.swap(kept);
    }
    return TaskViews::joinRows(chunks, Dispatcher::successPrefix, Dispatcher::successSuffix);
}

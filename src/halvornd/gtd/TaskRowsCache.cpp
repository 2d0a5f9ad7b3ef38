#include "halvornd/gtd/TaskRowsCache.h"

#include "halvornd/gtd/TaskViews.h"
#include "halvornd/server/Dispatcher.h"

#include <QtConcurrent/QtConcurrentMap>

#include <numeric>

QList<QByteArray> TaskRowsCache::fileChunks(const GtdModel &model)
{
    const TaskViews views(model);
    QList<int> files(model.files().size());
    std::iota(files.begin(), files.end(), 0);
    const QList<Rows> rows = QtConcurrent::blockingMapped(files, [this, &model, &views](int fi) {
        const std::shared_ptr<const FileSnapshot> &snapshot = model.files().at(fi);
        Rows kept;
        {
            std::lock_guard lock(m_mutex);
            kept = m_rows.value(snapshot->path);
        }
        if (kept.snapshot == snapshot && views.hasRowsKey(fi, kept.key))
            return kept;
        return Rows{snapshot, views.fileRowsKey(fi), views.fileRows(fi)};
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
    return chunks;
}

QByteArray TaskRowsCache::reply(const GtdModel &model)
{
    return TaskViews::joinRows(fileChunks(model), Dispatcher::successPrefix, Dispatcher::successSuffix);
}

QList<QByteArray> TaskRowsCache::replyPieces(const std::shared_ptr<const GtdModel> &model)
{
    QList<QByteArray> chunks;
    {
        std::lock_guard lock(m_mutex);
        if (m_lastModel.lock() == model)
            chunks = m_lastChunks;
    }
    if (chunks.isEmpty()) {
        chunks = fileChunks(*model);
        std::lock_guard lock(m_mutex);
        m_lastModel = model;
        m_lastChunks = chunks;
    }
    return TaskViews::rowPieces(chunks, Dispatcher::successPrefix, Dispatcher::successSuffix);
}

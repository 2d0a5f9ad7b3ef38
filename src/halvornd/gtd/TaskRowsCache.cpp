/*
 * Keeps serialised rows per file and builds the replies of the task and project lists from them. A
 * request maps the model's files in parallel: a file's kept rows are reused when both its snapshot
 * and its rows key still match, and are written anew otherwise; the resulting set then replaces
 * the kept one. The piece methods pass the per-file chunks on with a prefix and a suffix. m_mutex
 * guards the kept rows, the last model and the preparation, and is released while rows are written
 * or a preparation is waited for.
 */
#include "halvornd/gtd/TaskRowsCache.h"

#include "halvornd/gtd/TaskViews.h"
#include "halvornd/server/Dispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentMap>

#include <numeric>
#include <system_error>

namespace {
QList<QByteArray> chunksOf(const auto &rows)
{
    QList<QByteArray> chunks;
    chunks.reserve(rows.size());
    // QByteArray shares its data implicitly, so the chunks point at the kept bytes.
    for (const auto &r : rows)
        chunks.append(r.json);
    return chunks;
}
} // namespace

QList<TaskRowsCache::Rows> TaskRowsCache::fileRows(const GtdModel &model)
{
    const TaskViews views(model);
    QList<int> files(model.files().size());
    std::iota(files.begin(), files.end(), 0);
    // blockingMapped returns results in input order, so index i holds the rows of file i;
    // projectsPieces() relies on this.
    const QList<Rows> rows = QtConcurrent::blockingMapped(files, [this, &model, &views](int fi) {
        const std::shared_ptr<const FileSnapshot> &snapshot = model.files().at(fi);
        Rows kept;
        {
            std::lock_guard lock(m_mutex);
            kept = m_rows.value(snapshot->path);
        }
        // Snapshots are compared by pointer. A path not kept yet gives a null snapshot and falls
        // through to writing; the key catches changes in other files that these rows depend on.
        if (kept.snapshot == snapshot && views.hasRowsKey(fi, kept.key))
            return kept;
        Rows fresh{snapshot, views.fileRowsKey(fi), {}, {}};
        fresh.json = views.fileRows(fi, &fresh.starts);
        return fresh;
    });
    // Built from this model's files only, so rows of paths that left the model are dropped by the
    // swap.
    QHash<QString, Rows> kept;
    kept.reserve(rows.size());
    for (const Rows &r : rows)
        kept.insert(r.snapshot->path, r);
    {
        std::lock_guard lock(m_mutex);
        m_rows.swap(kept);
    }
    return rows;
}

QByteArray TaskRowsCache::reply(const GtdModel &model)
{
    return TaskViews::joinRows(chunksOf(fileRows(model)), Dispatcher::successPrefix, Dispatcher::successSuffix);
}

QList<QByteArray> TaskRowsCache::replyPieces(const std::shared_ptr<const GtdModel> &model)
{
    QList<Rows> rows;
    {
        std::lock_guard lock(m_mutex);
        // An expired weak pointer locks to null and so can't match a new model that happens to
        // reuse the old address.
        if (m_lastModel.lock() == model)
            rows = m_lastRows;
    }
    if (rows.isEmpty()) {
        rows = fileRows(*model);
        // Model and rows change under one lock, so a reader can't pair one model with another's
        // rows.
        std::lock_guard lock(m_mutex);
        m_lastModel = model;
        m_lastRows = rows;
    }
    return TaskViews::rowPieces(chunksOf(rows), Dispatcher::successPrefix, Dispatcher::successSuffix);
}

TaskRowsCache::~TaskRowsCache()
{
    // The preparing thread uses this object, so it must end before the members are destroyed.
    waitForPreparation();
}

void TaskRowsCache::prepareCompact(const std::shared_ptr<const GtdModel> &model,
                                   const QList<CompactTaskRows::Column> &fields)
{
    // Waited for before the lock is taken: the running preparation needs m_mutex itself to finish.
    waitForPreparation();
    std::lock_guard lock(m_mutex);
    try {
        // The model is captured by value, which keeps it alive for the thread. The last argument,
        // joinPreparation, is false because the thread would otherwise wait for its own future and
        // never end.
        m_preparing = std::async(std::launch::async, [this, model, fields] {
                          compactRows(model, fields, false, false);
                      }).share();
        m_preparingFields = CompactTaskRows::fieldsJson(fields);
    } catch (const std::system_error &) {
        // No thread to be had: the first request writes the rows itself.
    }
}

void TaskRowsCache::waitForPreparation()
{
    std::shared_future<void> preparing;
    {
        std::lock_guard lock(m_mutex);
        preparing = m_preparing;
    }
    if (preparing.valid())
        preparing.wait();
}

QList<TaskRowsCache::Rows> TaskRowsCache::compactRows(const std::shared_ptr<const GtdModel> &model,
                                                     const QList<CompactTaskRows::Column> &fields, bool projects,
                                                     bool joinPreparation)
{
    const QByteArray fieldsJson = CompactTaskRows::fieldsJson(fields);
    if (joinPreparation && !projects) {
        // The rows being prepared for these fields are waited for, not
        // written twice at once.
        std::shared_future<void> preparing;
        {
            std::lock_guard lock(m_mutex);
            if (m_preparingFields == fieldsJson)
                preparing = m_preparing;
        }
        if (preparing.valid())
            preparing.wait();
    }
    // Each list keeps the rows of one field list; requests alternating between two field lists
    // write the rows again each time.
    CompactKept &compact = m_compact[projects ? 1 : 0];
    const TaskViews views(*model);
    const CompactTaskRows writer(*model, fields, projects);
    QList<int> files(model->files().size());
    std::iota(files.begin(), files.end(), 0);
    const bool keepable = writer.rowsKeepable();
    const auto fresh = [&](int fi, const std::shared_ptr<const FileSnapshot> &snapshot, TaskViews::RowsKey key) {
        Rows rows{snapshot, key, writer.fileRows(fi), {}, {}};
        // The fixed seed makes equal bytes give equal stamps from one request to the next. The
        // hash is written in hexadecimal: 255 becomes "ff".
        rows.stamp = QString::number(quint64(qHash(rows.json, 0)), 16);
        return rows;
    };
    const QList<Rows> rows = QtConcurrent::blockingMapped(files, [&](int fi) {
        const std::shared_ptr<const FileSnapshot> &snapshot = model->files().at(fi);
        if (!keepable)
            return fresh(fi, snapshot, {});
        Rows kept;
        {
            std::lock_guard lock(m_mutex);
            // Checked again for each file, since another request may swap in rows of other fields
            // while this one runs.
            if (compact.fields == fieldsJson)
                kept = compact.rows.value(snapshot->path);
        }
        if (kept.snapshot == snapshot && views.hasRowsKey(fi, kept.key))
            return kept;
        return fresh(fi, snapshot, views.fileRowsKey(fi));
    });
    if (!keepable) // written for this request only; what is kept stays
        return rows;
    QHash<QString, Rows> kept;
    kept.reserve(rows.size());
    for (const Rows &r : rows)
        kept.insert(r.snapshot->path, r);
    {
        std::lock_guard lock(m_mutex);
        // Fields and rows are replaced together, or rows would be found under a field list they
        // weren't written for.
        compact.fields = fieldsJson;
        compact.rows.swap(kept);
    }
    return rows;
}

QList<QByteArray> TaskRowsCache::compactPieces(const std::shared_ptr<const GtdModel> &model,
                                               const QList<CompactTaskRows::Column> &fields, bool projects)
{
    const QByteArray prefix = Dispatcher::successPrefix.toByteArray() + "{\"fields\":"
        + CompactTaskRows::fieldsJson(fields) + ",\"rows\":";
    const QByteArray suffix = '}' + Dispatcher::successSuffix.toByteArray();
    return TaskViews::rowPieces(chunksOf(compactRows(model, fields, projects)), prefix, suffix);
}

QList<QByteArray> TaskRowsCache::compactFilePieces(const std::shared_ptr<const GtdModel> &model,
                                                   const QList<CompactTaskRows::Column> &fields,
                                                   const QHash<QString, QString> &known)
{
    const QList<Rows> rows = compactRows(model, fields, false);
    QJsonArray files;
    QList<QByteArray> sent;
    // With files a and b stamped 1f and 2c and a known as 1f, the files array names both but only
    // b's rows are sent. A known path that left the model isn't named.
    for (const Rows &r : rows) {
        files.append(QJsonArray{r.snapshot->path, r.stamp});
        const auto it = known.constFind(r.snapshot->path);
        if (it == known.constEnd() || *it != r.stamp)
            sent.append(r.json);
    }
    const QByteArray prefix = Dispatcher::successPrefix.toByteArray() + "{\"fields\":"
        + CompactTaskRows::fieldsJson(fields) + ",\"files\":" + QJsonDocument(files).toJson(QJsonDocument::Compact)
        + ",\"rows\":";
    const QByteArray suffix = '}' + Dispatcher::successSuffix.toByteArray();
    return TaskViews::rowPieces(sent, prefix, suffix);
}

// The list has one element per file even where nothing current is kept, so it can be indexed by
// file number.
QList<TaskRowsCache::Rows> TaskRowsCache::currentRows(const std::shared_ptr<const GtdModel> &model)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_lastModel.lock() == model)
            return m_lastRows;
    }
    // Only looked up: files whose rows are not kept are written where needed.
    const TaskViews views(*model);
    QList<int> files(model->files().size());
    std::iota(files.begin(), files.end(), 0);
    return QtConcurrent::blockingMapped(files, [this, &model, &views](int fi) {
        const std::shared_ptr<const FileSnapshot> &snapshot = model->files().at(fi);
        Rows kept;
        {
            std::lock_guard lock(m_mutex);
            kept = m_rows.value(snapshot->path);
        }
        return kept.snapshot == snapshot && views.hasRowsKey(fi, kept.key) ? kept : Rows{};
    });
}

QList<QByteArray> TaskRowsCache::projectsPieces(const std::shared_ptr<const GtdModel> &model, QByteArrayView prefix,
                                                QByteArrayView suffix)
{
    const QList<Rows> rows = currentRows(model);
    TaskViews views(*model);
    // The lambda refers to the local rows, which must outlive the projectsPieces() call below. An
    // empty view means no kept row is available.
    views.setTaskRowSource([&rows](GtdModel::Ref ref) -> QByteArrayView {
        if (ref.file >= rows.size())
            return {};
        const Rows &r = rows.at(ref.file);
        if (ref.entry >= r.starts.size())
            return {};
        const qsizetype begin = r.starts.at(ref.entry);
        // A row ends one byte before the next one starts, leaving out the separator; the last runs
        // to the end. With starts 0 and 40 and 75 bytes of json, entry 0 has 39 bytes and entry 1
        // has 35.
        const qsizetype end = ref.entry + 1 < r.starts.size() ? r.starts.at(ref.entry + 1) - 1 : r.json.size();
        return QByteArrayView(r.json.constData() + begin, end - begin);
    });
    return views.projectsPieces(prefix, suffix);
}

#include "halvornd/index/IndexRows.h"

#include "halvornd/store/DateText.h"
#include "halvornd/store/GtdModel.h"
#include "halvornd/store/JsonText.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// Rows with every text column already in the bytes SQLite stores, back to
// back in one buffer; built off the writer's thread so that the single
// writer only inserts.
struct PreparedRows
{
    struct Text
    {
        quint32 at = 0;
        qint32 size = -1; // -1: NULL
    };
    struct Row
    {
        Text taskId;
        Text text[24]; // the text columns, in statement order
        int line = 0;
        int level = 0;
        bool recurring = false;
        bool focus = false;
        bool done = false;
        quint32 firstTag = 0;
        quint32 tagCount = 0;
        int file = 0; // the model's index of the row's file
        IndexRows::Written::Digest digest;
    };
    std::string bytes;
    std::vector<Row> rows;
    std::vector<Text> tags;

    Text add(QByteArrayView utf8)
    {
        Text t{quint32(bytes.size()), qint32(utf8.size())};
        bytes.append(utf8.data(), size_t(utf8.size()));
        return t;
    }
    Text add(const QByteArray &utf8) { return add(QByteArrayView(utf8)); }
    // Text that is all ASCII (nearly all of it) goes in without a converted
    // copy of its own.
    Text add(QStringView value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + size_t(value.size()));
        char *out = bytes.data() + at;
        const char16_t *const units = value.utf16();
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t unit = units[i];
            if (unit >= 0x80) {
                bytes.resize(at);
                return add(QByteArrayView(value.toUtf8()));
            }
            *out++ = char(unit);
        }
        return {quint32(at), qint32(value.size())};
    }
    Text add(const QString &value) { return add(QStringView(value)); }
    // NULL for the empty text.
    Text optional(const QString &value) { return value.isEmpty() ? Text{} : add(value); }
};

void appendIndexDigits(char *at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

// DateText::indexText without QDate's formatter: "yyyy-MM-dd" or
// "yyyy-MM-dd HH:mm:ss" (the formatter's text for years outside 1..9999).
PreparedRows::Text indexDate(PreparedRows &out, const QDate &date, const std::optional<QTime> &time)
{
    if (date.year() < 1 || date.year() > 9999)
        return out.add(time ? date.toString(QStringLiteral("yyyy-MM-dd ")) + time->toString(QStringLiteral("HH:mm:ss"))
                            : date.toString(QStringLiteral("yyyy-MM-dd")));
    char text[19] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
    appendIndexDigits(text, date.year(), 4);
    appendIndexDigits(text + 5, date.month(), 2);
    appendIndexDigits(text + 8, date.day(), 2);
    if (!time)
        return out.add(QByteArrayView(text, 10));
    appendIndexDigits(text + 11, time->hour(), 2);
    appendIndexDigits(text + 14, time->minute(), 2);
    appendIndexDigits(text + 17, time->second(), 2);
    return out.add(QByteArrayView(text, 19));
}

PreparedRows::Text indexStamp(PreparedRows &out, const OrgTimestamp &stamp)
{
    return stamp.isValid() ? indexDate(out, stamp.date(), stamp.time()) : PreparedRows::Text{};
}

PreparedRows::Text indexTime(PreparedRows &out, const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QDateTime wall = DateText::wallClockOf(time.toSecsSinceEpoch());
    return indexDate(out, wall.date(), wall.time());
}

// The text column of indexed_at, left out of a row's digest.
constexpr int indexedAtText = 18;

// A row's digest: every column but indexed_at, and its tags, each text with
// its length (NULL apart from the empty text), hashed twice with two seeds.
IndexRows::Written::Digest rowDigest(const PreparedRows &out, const PreparedRows::Row &row, std::string &scratch)
{
    scratch.clear();
    const auto put = [&](PreparedRows::Text t) {
        scratch.append(reinterpret_cast<const char *>(&t.size), sizeof t.size);
        if (t.size > 0)
            scratch.append(out.bytes, t.at, size_t(t.size));
    };
    put(row.taskId);
    for (int i = 0; i < int(std::size(row.text)); ++i)
        if (i != indexedAtText)
            put(row.text[i]);
    const int numbers[] = {row.line, row.level, row.recurring, row.focus, row.done, int(row.tagCount)};
    scratch.append(reinterpret_cast<const char *>(numbers), sizeof numbers);
    for (quint32 k = 0; k < row.tagCount; ++k)
        put(out.tags.at(row.firstTag + k));
    return {quint64(qHashBits(scratch.data(), scratch.size(), 0x9e3779b97f4a7c15ULL)),
            quint64(qHashBits(scratch.data(), scratch.size(), 0xc2b2ae3d27d4eb4fULL))};
}

// A file's path and workspace as its rows store them.
struct FileText
{
    QByteArray path;
    QString workspace;
};

// The rows of `count` entries from `refs` on, in that order.
PreparedRows prepareRows(const GtdModel &model, const GtdModel::Ref *refs, size_t count,
                         const std::vector<FileText> &files, const QByteArray &indexedAt)
{
    PreparedRows out;
    out.bytes.reserve(count * 512);
    out.rows.reserve(count);
    QByteArray props;
    std::string scratch;
    for (size_t k = 0; k < count; ++k) {
        const GtdModel::Ref ref = refs[k];
        const FileSnapshot &f = model.file(ref.file);
        const FileText &file = files[size_t(ref.file)];
        const TaskEntry &e = f.entries.at(ref.entry);
        const GtdModel::Resolved &r = model.resolved(ref);
        QString projectTitle, projectId;
        if (r.project.isValid()) {
            projectTitle = model.projectTitle(r.project);
            projectId = model.resolved(r.project).taskId;
        }
        // The drawer as a QJsonObject of it would be written: sorted keys,
        // a repeated key keeping its last value.
        props.truncate(0); // keeps its buffer for the next row
        JsonText::stringObject(props, e.properties);
        PreparedRows::Row row;
        row.taskId = out.add(r.taskId);
        row.file = ref.file;
        row.line = e.line;
        row.level = e.level;
        row.recurring = e.recurring;
        row.focus = e.isFocus;
        row.done = e.isDone;
        int i = 0;
        // A copy of an id (a heading copied by hand, a move cut short) shows
        // the id it is reported by, <id>~n, not the id of the first one.
        row.text[i++] = e.fileId.isEmpty() ? PreparedRows::Text{} : row.taskId;
        row.text[i++] = out.add(e.state);
        row.text[i++] = out.add(e.title);
        row.text[i++] = out.add(e.body);
        row.text[i++] = out.add(file.path);
        row.text[i++] = out.optional(projectTitle);
        row.text[i++] = out.optional(model.areaName(r.areaId));
        row.text[i++] = out.optional(projectId);
        row.text[i++] = out.optional(r.areaId);
        row.text[i++] = out.optional(r.parentId);
        row.text[i++] = indexStamp(out, e.scheduled);
        row.text[i++] = indexStamp(out, e.deadline);
        row.text[i++] = indexTime(out, e.created);
        row.text[i++] = indexTime(out, e.updatedAt.isValid() ? e.updatedAt : f.modified);
        const PreparedRows::Text closed = indexTime(out, e.closed);
        row.text[i++] = closed;
        row.text[i++] = closed;
        row.text[i++] = indexTime(out, e.lastReviewed);
        row.text[i++] = indexTime(out, e.addedToProject);
        row.text[i++] = out.add(indexedAt);
        row.text[i++] = e.recurring ? out.optional(e.frequency) : PreparedRows::Text{};
        row.text[i++] = out.add(props);
        row.text[i++] = out.optional(file.workspace);
        row.text[i++] = out.optional(e.priority);
        row.text[i++] = e.contentHash.isEmpty() ? PreparedRows::Text{} : out.add(e.contentHash);
        row.firstTag = quint32(out.tags.size());
        for (const QString &t : e.tags)
            if (!t.isEmpty())
                out.tags.push_back(out.add(t));
        row.tagCount = quint32(out.tags.size()) - row.firstTag;
        row.digest = rowDigest(out, row, scratch);
        out.rows.push_back(row);
    }
    return out;
}

// Inserts one prepared row and its tags.
void insertRow(const IndexRows::Statements &statements, const PreparedRows &rows, const PreparedRows::Row &row)
{
    sqlite3_stmt *const ins = statements.insertTask;
    sqlite3_stmt *const tag = statements.insertTag;
    // Statement columns: task_id, then the text columns with line, level,
    // recurring and is_focus at their places, and is_done last.
    const char *const base = rows.bytes.data();
    {
        int column = 1;
        int text = 0;
        auto bindText = [&](PreparedRows::Text t) {
            if (t.size < 0)
                sqlite3_bind_null(ins, column++);
            else
                sqlite3_bind_text(ins, column++, base + t.at, t.size, SQLITE_STATIC);
        };
        bindText(row.taskId);
        for (int k = 0; k < 5; ++k)
            bindText(row.text[text++]);   // id, state, title, body, file
        sqlite3_bind_int(ins, column++, row.line);
        sqlite3_bind_int(ins, column++, row.level);
        for (int k = 0; k < 14; ++k)
            bindText(row.text[text++]);   // project … indexed_at
        sqlite3_bind_int(ins, column++, row.recurring ? 1 : 0);
        for (int k = 0; k < 4; ++k)
            bindText(row.text[text++]);   // frequency, properties, workspace, priority
        sqlite3_bind_int(ins, column++, row.focus ? 1 : 0);
        bindText(row.text[text++]);       // content_hash
        sqlite3_bind_int(ins, column++, row.done ? 1 : 0);
        statements.step(ins);
        ++statements.rowsWritten;
        for (quint32 k = 0; k < row.tagCount; ++k) {
            const PreparedRows::Text t = rows.tags.at(row.firstTag + k);
            sqlite3_bind_text(tag, 1, base + row.taskId.at, row.taskId.size, SQLITE_STATIC);
            sqlite3_bind_text(tag, 2, base + t.at, t.size, SQLITE_STATIC);
            statements.step(tag);
        }
    }
}

QByteArray textOf(const PreparedRows &rows, PreparedRows::Text t)
{
    return t.size < 0 ? QByteArray() : QByteArray(rows.bytes.data() + t.at, t.size);
}

// Inserts every row of a slice; with `written`, records each (with the
// path of its file shared, not copied).
void insertRows(const IndexRows::Statements &statements, const PreparedRows &rows, const std::vector<FileText> &files,
                std::vector<IndexRows::Written::Change> *written)
{
    for (const PreparedRows::Row &row : rows.rows) {
        insertRow(statements, rows, row);
        if (written)
            written->push_back({textOf(rows, row.taskId), IndexRows::Written::Row{row.digest, files[size_t(row.file)].path}});
    }
}

// The entries of the model's files `fileIndexes` in task_id order, and the
// path and workspace of each of those files in `files`. Rows are inserted
// in that order: the task_id index and task_tags' key then grow at their end
// instead of splitting pages all over the tree. (UTF-16 order, which differs
// from SQLite's only beyond U+E000, where it costs a few page splits and
// nothing else.)
std::vector<GtdModel::Ref> insertOrder(const GtdModel &model, const QList<int> &fileIndexes, std::vector<FileText> &files)
{
    size_t rowCount = 0;
    for (int fi : fileIndexes)
        rowCount += size_t(model.file(fi).entries.size());
    std::vector<GtdModel::Ref> order;
    order.reserve(rowCount);
    for (int fi : fileIndexes) {
        const FileSnapshot &f = model.file(fi);
        files[size_t(fi)] = FileText{f.path.toUtf8(), model.settings().workspaces.value(f.workspace).id};
        for (int ei = 0; ei < f.entries.size(); ++ei)
            order.push_back(GtdModel::Ref{fi, ei});
    }
    std::stable_sort(order.begin(), order.end(), [&model](GtdModel::Ref a, GtdModel::Ref b) {
        return model.resolved(a).taskId < model.resolved(b).taskId;
    });
    return order;
}

// The rows are prepared in slices of the order, taken in turn by the pool's
// threads and by the inserting thread while it waits; the writer inserts
// each slice as soon as it is ready, while later ones are being prepared.
// (The inserting thread prepares too, so the work ends even when the pool
// has no thread to spare.) The pool's threads keep at most a few slices
// ahead of the insert: preparing is faster than inserting, and slices
// waiting in memory would each take fresh pages instead of reusing those of
// the slices already inserted.
class SlicedRowInsert
{
public:
    static constexpr size_t sliceRows = 2048;

    SlicedRowInsert(const GtdModel &model, const std::vector<GtdModel::Ref> &order, const std::vector<FileText> &files,
                    const QByteArray &indexedAt)
        : m_model(model), m_order(order), m_files(files), m_indexedAt(indexedAt)
        , m_sliceCount((order.size() + sliceRows - 1) / sliceRows)
        , m_slices(m_sliceCount)
        , m_prepared(m_sliceCount)
    {
        m_ready.reserve(m_sliceCount);
        for (std::promise<void> &p : m_prepared)
            m_ready.push_back(p.get_future());
        m_threads = std::max(0, std::min(QThreadPool::globalInstance()->maxThreadCount(), int(m_sliceCount) - 1));
        m_ahead = 2 * size_t(m_threads + 1);
    }
    // The slices and the order stay until every helper is done, also when an
    // insert throws.
    ~SlicedRowInsert()
    {
        {
            std::lock_guard lock(m_progressMutex);
            m_stopping = true;
        }
        m_progress.notify_all();
        for (QFuture<void> &f : m_helpers)
            f.waitForFinished();
    }
    SlicedRowInsert(const SlicedRowInsert &) = delete;
    SlicedRowInsert &operator=(const SlicedRowInsert &) = delete;

    // Hands each slice, in order, to `take` once it is prepared.
    void insertAll(const std::function<void(const PreparedRows &)> &take)
    {
        for (int i = 0; i < m_threads; ++i)
            m_helpers.push_back(QtConcurrent::run([this] { helpPrepare(); }));
        for (size_t slice = 0; slice < m_sliceCount; ++slice) {
            // While its slice is not ready, this thread prepares the next one
            // nobody has taken.
            while (m_ready[slice].wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                const size_t next = m_nextSlice.fetch_add(1);
                if (next >= m_sliceCount) {
                    m_ready[slice].wait();
                    break;
                }
                prepare(next);
            }
            m_ready[slice].get();
            take(m_slices[slice]);
            m_slices[slice] = PreparedRows();
            {
                std::lock_guard lock(m_progressMutex);
                m_inserted = slice + 1;
            }
            m_progress.notify_all();
        }
    }

private:
    void prepare(size_t slice)
    {
        const size_t first = slice * sliceRows;
        try {
            m_slices[slice] = prepareRows(m_model, m_order.data() + first, std::min(sliceRows, m_order.size() - first), m_files,
                                          m_indexedAt);
            m_prepared[slice].set_value();
        } catch (...) {
            m_prepared[slice].set_exception(std::current_exception());
        }
    }
    // A pool thread's part: the next slice nobody has taken, while it is
    // not too far ahead of the insert.
    void helpPrepare()
    {
        for (;;) {
            const size_t slice = m_nextSlice.fetch_add(1);
            if (slice >= m_sliceCount)
                return;
            {
                std::unique_lock lock(m_progressMutex);
                m_progress.wait(lock, [&] { return m_stopping || slice < m_inserted + m_ahead; });
                if (m_stopping)
                    return; // the insert failed: nobody waits for the rest
            }
            prepare(slice);
        }
    }

    const GtdModel &m_model;
    const std::vector<GtdModel::Ref> &m_order;
    const std::vector<FileText> &m_files;
    const QByteArray &m_indexedAt;
    const size_t m_sliceCount;
    std::vector<PreparedRows> m_slices;
    std::vector<std::promise<void>> m_prepared;
    std::vector<std::future<void>> m_ready;
    int m_threads = 0;
    size_t m_ahead = 0;
    std::atomic<size_t> m_nextSlice{0};
    std::mutex m_progressMutex;
    std::condition_variable m_progress;
    size_t m_inserted = 0; // slices inserted so far, under m_progressMutex
    bool m_stopping = false;
    std::vector<QFuture<void>> m_helpers;
};

} // namespace

void IndexRows::insert(const Statements &statements, const GtdModel &model, const QList<int> &fileIndexes,
                       std::vector<Written::Change> *written)
{
    const QByteArray indexedAt = DateText::indexText(QDateTime::currentDateTime()).toUtf8();
    std::vector<FileText> files(size_t(model.files().size()));
    const std::vector<GtdModel::Ref> order = insertOrder(model, fileIndexes, files);
    if (written)
        written->reserve(written->size() + order.size());
    SlicedRowInsert slices(model, order, files, indexedAt);
    slices.insertAll([&](const PreparedRows &rows) { insertRows(statements, rows, files, written); });
}

std::vector<IndexRows::Written::Change> IndexRows::update(Statements &statements, const GtdModel &model,
                                                          const QStringList &paths, const QList<int> &fileIndexes,
                                                          const Written &written)
{
    const QByteArray indexedAt = DateText::indexText(QDateTime::currentDateTime()).toUtf8();
    std::vector<FileText> files(size_t(model.files().size()));
    const std::vector<GtdModel::Ref> order = insertOrder(model, fileIndexes, files);
    std::vector<Written::Change> changes;
    QSet<QByteArray> kept;
    kept.reserve(qsizetype(order.size()));
    const auto remove = [&](const QByteArray &taskId, SQLite::Statement &statement) {
        statement.bind(1, taskId.toStdString()); // as text, as the rows hold it
        statement.exec();
        statement.reset();
    };
    SlicedRowInsert slices(model, order, files, indexedAt);
    slices.insertAll([&](const PreparedRows &rows) {
        for (const PreparedRows::Row &row : rows.rows) {
            QByteArray taskId = textOf(rows, row.taskId);
            const QByteArray &file = files[size_t(row.file)].path;
            kept.insert(taskId);
            const Written::Row *before = written.row(taskId);
            if (before && before->digest == row.digest && before->file == file)
                continue;
            if (before)
                remove(taskId, statements.deleteTagsOfTask); // the row's tags are written anew with it
            insertRow(statements, rows, row);
            changes.push_back({std::move(taskId), Written::Row{row.digest, file}});
        }
    });
    // Rows of those files that the model no longer has.
    for (const QString &path : paths) {
        for (const QByteArray &taskId : written.idsOf(path.toUtf8())) {
            if (kept.contains(taskId))
                continue;
            remove(taskId, statements.deleteTagsOfTask);
            remove(taskId, statements.deleteTask);
            ++statements.rowsWritten;
            changes.push_back({taskId, std::nullopt});
        }
    }
    return changes;
}

void IndexRows::Written::clear()
{
    m_byId.clear();
    m_idsOfFile.clear();
}

const IndexRows::Written::Row *IndexRows::Written::row(const QByteArray &taskId) const
{
    const auto it = m_byId.constFind(taskId);
    return it == m_byId.constEnd() ? nullptr : &*it;
}

QList<QByteArray> IndexRows::Written::idsOf(const QByteArray &file) const
{
    const auto it = m_idsOfFile.constFind(file);
    return it == m_idsOfFile.constEnd() ? QList<QByteArray>() : it->values();
}

void IndexRows::Written::apply(const std::vector<Change> &changes)
{
    if (m_byId.isEmpty())
        m_byId.reserve(qsizetype(changes.size())); // a full build's rows, without growing the table row by row
    for (const Change &change : changes) {
        const auto it = m_byId.find(change.taskId);
        if (it != m_byId.end()) {
            const auto ids = m_idsOfFile.find(it->file);
            if (ids != m_idsOfFile.end()) {
                ids->remove(change.taskId);
                if (ids->isEmpty())
                    m_idsOfFile.erase(ids);
            }
            m_byId.erase(it);
        }
        if (!change.row)
            continue;
        m_idsOfFile[change.row->file].insert(change.taskId);
        m_byId.insert(change.taskId, *change.row);
    }
}

#pragma once

#include "halvornd/index/IndexRows.h"
#include "halvornd/store/FileLoader.h"
#include "halvornd/store/GtdModel.h"

#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <thread>

#include <sys/types.h>

namespace SQLite { class Database; }

// The only read-write connection to <cache>/halvorn.db. The file is updated
// in place (WAL, one transaction per batch, a passive checkpoint after each),
// never replaced: Tarsel keeps one read-only connection open for its run.
// One thread at a time uses a writer (the connection has no lock of its own).
class IndexWriter
{
public:
    // Opens or creates the index and brings its schema up to date. Throws
    // SQLite::Exception when the file cannot be opened.
    explicit IndexWriter(const QString &path);
    ~IndexWriter();

    // Replaces the rows of the given files with what the model holds for
    // them (a path the model no longer has loses its rows). One transaction.
    void replaceFiles(const GtdModel &model, const QStringList &paths);
    // When a rebuild builds the secondary indexes (on state, file, deadline
    // and closed): with the rows, or apart, after them.
    enum class SecondaryIndexes { WithRows, Later };
    // Every row again, in one transaction on the same file. With `Later`
    // the rows are committed without the secondary indexes, which answer
    // the same rows, only slower; buildOwedIndexes() builds them in a
    // transaction of its own, and so does the next change or the writer's
    // end, whichever comes first.
    void rebuild(const GtdModel &model, SecondaryIndexes secondary = SecondaryIndexes::WithRows);
    void buildOwedIndexes();
    // Copies WAL pages into the main file without blocking readers.
    void checkpoint();

    // Whether the file this writer has open is still the one at its path
    // (a cleaner may have removed the cache folder, index and all).
    bool isFileAtPath() const;
    const QString &path() const { return m_path; }
    // The file was removed from its path and another writer made a new one
    // there: this one writes nothing more into it, and its end leaves the
    // journal files at the path alone, which are the new index's now.
    void letGo();

    qint64 rowCount() const;
    // Rows of tasks this writer inserted or deleted so far: a change of one
    // heading writes its row, not every row of its file.
    qint64 rowsWritten() const;
    // Each row's content hash and updated_at as the last run left them.
    FileLoader::Stamps storedStamps() const;
    // The same, read on a thread of its own so that a start-up can parse the
    // files meanwhile. The writer waits for that thread before it writes
    // and when it is destroyed.
    std::shared_future<FileLoader::Stamps> readStoredStampsInBackground();

private:
    void writeMeta(const GtdModel &model);
    // Replaces every row of the files (the writer knows no digests yet).
    void replaceWholeFiles(const GtdModel &model, const QStringList &paths, const QList<int> &fileIndexes);

    void waitForStampsReader();

    QString m_path;
    // The file opened, as a later stat of the path tells it.
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    std::unique_ptr<SQLite::Database> m_db;
    std::thread m_stampsReader;
    std::unique_ptr<IndexRows::Statements> m_stmts;
    // What each row holds, once a full build wrote them all.
    IndexRows::Written m_written;
    // The rows of the last full build, taken into m_written by the first
    // change after it (not before the build's rows are readable).
    std::vector<IndexRows::Written::Change> m_built;
    bool m_rowsKnown = false;
    bool m_indexesOwed = false;
};

#include "halvornd/index/IndexUpdater.h"

#include "halvornd/index/IndexWriter.h"
#include "halvornd/index/MetricsFile.h"
#include "halvornd/store/GtdStore.h"

#include <SQLiteCpp/Exception.h>

#include <QFileInfo>

#include <utility>

IndexUpdater::IndexUpdater(GtdStore &store, std::unique_ptr<IndexWriter> writer, QString metricsPath, int debounceMs)
    : m_store(store), m_writer(std::move(writer)), m_metricsPath(std::move(metricsPath)), m_debounceMs(debounceMs)
{
}

IndexUpdater::~IndexUpdater()
{
    stop();
}

void IndexUpdater::start()
{
    m_thread = std::thread([this] { run(); });
}

void IndexUpdater::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    applyPending();
}

void IndexUpdater::close()
{
    stop();
    m_writer.reset();
}

void IndexUpdater::filesChanged(const QStringList &paths, bool full)
{
    {
        std::lock_guard lock(m_mutex);
        if (full)
            m_full = true;
        for (const QString &p : paths)
            m_pending.insert(p);
    }
    m_cv.notify_all();
}

void IndexUpdater::poke()
{
    {
        std::lock_guard lock(m_mutex);
        m_poked = true;
    }
    m_cv.notify_all();
}

void IndexUpdater::flush()
{
    applyPending();
}

void IndexUpdater::flushLeavingCheckpoint()
{
    applyPending(false);
}

void IndexUpdater::remakeFilesWhenGone()
{
    {
        std::lock_guard lock(m_mutex);
        m_remake = true;
    }
    m_cv.notify_all();
}

bool IndexUpdater::filesGone() const
{
    // Only where the folder is there: a folder that went is made again by
    // whoever notices first (the socket's keeper), and then the files.
    const QFileInfo folder(QFileInfo(m_metricsPath).absolutePath());
    if (!folder.isDir())
        return false;
    return (m_writer && !m_writer->isFileAtPath()) || !QFileInfo::exists(m_metricsPath);
}

bool IndexUpdater::reopenWhenGone()
{
    if (!m_writer || m_writer->isFileAtPath())
        return false;
    try {
        // Made before the old one is let go: the old file, still open, keeps
        // its inode, so the new file cannot get the same one.
        auto fresh = std::make_unique<IndexWriter>(m_writer->path());
        m_writer->letGo();
        m_writer = std::move(fresh);
    } catch (const std::exception &e) {
        if (log)
            log(QStringLiteral("cannot make the index %1 again: %2").arg(m_writer->path(), QString::fromUtf8(e.what())));
        return false;
    }
    if (note)
        note(QStringLiteral("the index %1 was gone; made it again").arg(m_writer->path()));
    return true;
}

void IndexUpdater::run()
{
    {
        std::lock_guard apply(m_applyMutex);
        if (m_checkpointOwed) {
            m_checkpointOwed = false;
            try {
                m_writer->buildOwedIndexes();
            } catch (const std::exception &e) {
                if (log)
                    log(QStringLiteral("index update failed: %1").arg(QString::fromUtf8(e.what())));
            }
            try {
                m_writer->checkpoint();
            } catch (const std::exception &e) {
                if (log)
                    log(QStringLiteral("index checkpoint failed: %1").arg(QString::fromUtf8(e.what())));
            }
        }
    }
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        const bool woken = m_cv.wait_for(lock, std::chrono::milliseconds(sweepIntervalMs),
                                          [this] { return m_stop || m_poked || m_full || m_remake || !m_pending.isEmpty(); });
        if (m_stop)
            break;
        if (!woken) {
            // Nothing reported for a while: a stat sweep catches what the
            // watcher missed (network folders, a watch limit, a suspend).
            lock.unlock();
            m_store.upToDateModel(sweepIntervalMs);
            applyPending(); // nothing unless the files went
            lock.lock();
            continue;
        }
        // Debounce: let a burst of changes settle into one batch.
        m_cv.wait_for(lock, std::chrono::milliseconds(m_debounceMs), [this] { return m_stop; });
        const bool poked = m_poked;
        m_poked = false;
        lock.unlock();
        if (poked)
            m_store.upToDateModel(-1); // processes the reported paths; reports them back to us
        applyPending();
        lock.lock();
    }
}

void IndexUpdater::applyPending(bool checkpointNow)
{
    std::lock_guard apply(m_applyMutex);
    QStringList paths;
    bool full = false;
    bool remake = false;
    {
        std::lock_guard lock(m_mutex);
        paths = QStringList(m_pending.begin(), m_pending.end());
        m_pending.clear();
        full = m_full;
        m_full = false;
        remake = std::exchange(m_remake, false);
    }
    // The files went (a cleaner removed them, maybe after they were made
    // again, or a remake failed): made again now, and at every later batch
    // and sweep until they are there.
    remake = remake || filesGone();
    // A new index file holds no rows yet: every row is written into it.
    if (remake && reopenWhenGone())
        full = true;
    if (paths.isEmpty() && !full && !remake)
        return;
    const auto model = m_store.model();
    if (paths.isEmpty() && !full) {
        writeMetrics(*model);
        return;
    }
    try {
        if (full)
            m_writer->rebuild(*model, checkpointNow ? IndexWriter::SecondaryIndexes::WithRows
                                                    : IndexWriter::SecondaryIndexes::Later);
        else
            m_writer->replaceFiles(*model, paths + model->filesDependingOn(paths));
        if (checkpointNow)
            m_writer->checkpoint();
        m_checkpointOwed = !checkpointNow;
    } catch (const std::exception &e) {
        if (log)
            log(QStringLiteral("index update failed: %1").arg(QString::fromUtf8(e.what())));
    }
    writeMetrics(*model);
}

void IndexUpdater::writeMetrics(const GtdModel &model)
{
    QString error;
    if (!MetricsFile::write(m_metricsPath, MetricsFile::compute(model), &error) && log)
        log(QStringLiteral("cannot write gtd.json: %1").arg(error));
}

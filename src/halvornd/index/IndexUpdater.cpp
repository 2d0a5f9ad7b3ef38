#include "halvornd/index/IndexUpdater.h"

#include "halvornd/index/IndexWriter.h"
#include "halvornd/index/MetricsFile.h"
#include "halvornd/store/GtdStore.h"

#include <SQLiteCpp/Exception.h>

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
                                          [this] { return m_stop || m_poked || m_full || !m_pending.isEmpty(); });
        if (m_stop)
            break;
        if (!woken) {
            // Nothing reported for a while: a stat sweep catches what the
            // watcher missed (network folders, a watch limit, a suspend).
            lock.unlock();
            m_store.upToDateModel(sweepIntervalMs);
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
    {
        std::lock_guard lock(m_mutex);
        paths = QStringList(m_pending.begin(), m_pending.end());
        m_pending.clear();
        full = m_full;
        m_full = false;
    }
    if (paths.isEmpty() && !full)
        return;
    const auto model = m_store.model();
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
    QString error;
    if (!MetricsFile::write(m_metricsPath, MetricsFile::compute(*model), &error) && log)
        log(QStringLiteral("cannot write gtd.json: %1").arg(error));
}

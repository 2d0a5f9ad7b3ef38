#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class GtdModel;
class GtdStore;
class IndexWriter;

// The index writer thread: collects changed files, waits a short debounce,
// refreshes the store when the watcher reported something, then applies one
// batch (one transaction, passive checkpoint) and rewrites gtd.json. When
// nothing happens it sweeps the store every couple of seconds.
class IndexUpdater
{
public:
    IndexUpdater(GtdStore &store, std::unique_ptr<IndexWriter> writer, QString metricsPath, int debounceMs = 200);
    ~IndexUpdater();

    void start();
    // Applies what is pending and stops the thread.
    void stop();
    // stop(), then closes the index file (what its writer still owes is
    // built first): for a process that ends without tearing down.
    void close();

    void filesChanged(const QStringList &paths, bool full);
    // The watcher saw something: refresh the store after the debounce.
    void poke();
    // Applies what is pending now, on the calling thread's behalf (waits).
    void flush();
    // The same, but what can follow is left to the writer thread once it
    // runs (start()): the rows are committed, and so readable, before a full
    // rebuild's secondary indexes are built and before the pages are copied
    // into the main file (the checkpoint).
    void flushLeavingCheckpoint();
    // The cache folder was made again (a cleaner removed it): when the
    // index file is no longer at its path, a new one is made there from the
    // model and the old one is let go; gtd.json is written again either
    // way. Done by the next batch, on the writer thread once it runs; a
    // remake that fails (or files removed again) is tried again by every
    // later batch and sweep until both are there.
    void remakeFilesWhenGone();

    std::function<void(const QString &message)> log;
    // Receives what is worth telling but no failure (the index made again).
    std::function<void(const QString &message)> note;
    // How often the store is swept when nothing was reported.
    int sweepIntervalMs = 2000;

private:
    void run();
    void applyPending(bool checkpointNow = true);
    // A new writer on the index's path when the file there is not the one
    // written (under m_applyMutex); whether it was made.
    bool reopenWhenGone();
    // Whether the index or gtd.json is missing from the folder that is
    // there (under m_applyMutex).
    bool filesGone() const;
    void writeMetrics(const GtdModel &model);

    GtdStore &m_store;
    std::unique_ptr<IndexWriter> m_writer;
    QString m_metricsPath;
    int m_debounceMs;
    std::mutex m_mutex;
    std::mutex m_applyMutex;
    std::condition_variable m_cv;
    QSet<QString> m_pending;
    bool m_full = false;
    bool m_poked = false;
    bool m_remake = false;
    bool m_checkpointOwed = false;
    bool m_stop = false;
    std::thread m_thread;
};

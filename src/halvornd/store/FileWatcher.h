#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// inotify on every folder under the GTD roots: reports the path of each file
// or folder that was written, created, moved or removed.
class FileWatcher
{
public:
    using Callback = std::function<void(const QString &path)>;

    explicit FileWatcher(Callback callback);
    ~FileWatcher();

    bool start(const QStringList &roots, QString *error = nullptr);
    void stop();
    // After a change of the active roots: folders outside the new roots are
    // no longer watched, new roots are.
    void setRoots(const QStringList &roots);
    // Reports every event the kernel has queued so far, on the calling
    // thread, and waits for a report the watcher thread is making: an edit
    // finished before this call is reported when it returns.
    void drain();
    // Also watches these folders themselves (not their subfolders): where the
    // setup files the org files name lie, also outside the roots.
    void watchFolders(const QStringList &folders);
    // How many folders are watched now.
    qsizetype watchedFolders() const;

private:
    void addTree(const QString &dir);
    // inotify_add_watch on the folder, waited for at most
    // BoundedFileAccess's bound; -1 when it failed or did not answer.
    int addWatch(const QString &folder) const;
    void run();

    Callback m_callback;
    int m_fd = -1;
    int m_stopPipe[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::mutex m_readMutex; // one reader of the inotify queue at a time
    QHash<int, QString> m_dirs; // watch descriptor -> folder
    std::thread m_thread;
    // Ends the pause of a watcher whose poll failed.
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    bool m_stopping = false;
};

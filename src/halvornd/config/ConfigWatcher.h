#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/types.h>

// Notices a change of config.yaml by itself. inotify watches the file's
// folder (editors and Tarsel replace the file by rename, which a watch on the
// file alone would lose); events for the file are gathered for a short pause
// so that a burst of writes yields one call. A stat sweep every two seconds
// catches what inotify missed, and is all there is when inotify is off.
//
// The callback runs on the watcher's own thread; it is also called once
// right after start(), for a change made between loading and watching.
class ConfigWatcher
{
public:
    using Callback = std::function<void()>;

    ConfigWatcher(QString path, Callback onChange);
    ~ConfigWatcher();
    ConfigWatcher(const ConfigWatcher &) = delete;
    ConfigWatcher &operator=(const ConfigWatcher &) = delete;

    // useInotify false: the sweep only. False (with the reason) when the
    // thread cannot run at all; a folder that cannot be watched yet is
    // retried at every sweep.
    bool start(bool useInotify, QString *error = nullptr);
    void stop();

    // For tests: how many times the thread has read inotify's events, and
    // how many of those reads found one about the file (each starts or
    // pushes back the settling pause). They tell that the events of other
    // files in the folder were read and passed over.
    int eventReads() const { return m_eventReads.load(); }
    int changesNoticed() const { return m_changesNoticed.load(); }

    static constexpr std::chrono::milliseconds settle{100};
    static constexpr std::chrono::milliseconds sweep{2000};

private:
    struct Signature
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long mtimeNs = 0;
        bool operator==(const Signature &) const = default;
    };

    Signature signature() const;
    void addWatch();
    // True when an event concerns the file (or the folder went away).
    bool drainEvents();
    void run();

    const QString m_path;
    const QString m_folder;
    const QByteArray m_fileName;
    Callback m_callback;
    int m_fd = -1;
    int m_wd = -1;
    int m_stopPipe[2] = {-1, -1};
    std::atomic<int> m_eventReads{0};
    std::atomic<int> m_changesNoticed{0};
    std::thread m_thread;
    // Ends the pause that stands in for a poll that failed.
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    bool m_stopping = false;
};

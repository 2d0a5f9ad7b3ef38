#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A serial queue on one dedicated worker thread: jobs run one after another in
// the order they were submitted. The destructor runs the jobs still queued and
// joins the thread.
class SerialQueue
{
public:
    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Queues the job and returns at once.
    void async(std::function<void()> job);
    // Queues the job and waits until it has run. Must not be called from a job
    // of this queue (it would wait for itself).
    void sync(const std::function<void()> &job);
    // True when called from a job running on this queue.
    bool isCurrent() const;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

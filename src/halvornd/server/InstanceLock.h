#pragma once

#include <QString>

// The single-instance lock: flock on <cache>/halvornd.lock, holding our pid.
class InstanceLock
{
public:
    explicit InstanceLock(QString path) : m_path(std::move(path)) {}
    ~InstanceLock();

    // Tries for up to `waitMs` (every 50 ms). False when another process
    // keeps it; `holder` then receives the pid written in the file.
    bool acquire(int waitMs, qint64 *holder = nullptr);
    void release();

private:
    QString m_path;
    int m_fd = -1;
};

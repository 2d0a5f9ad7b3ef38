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
    // After the lock file was removed (a cleaner emptied its folder): takes
    // the lock on the file now at the path, made anew when missing, and lets
    // the old one go. True when the file at the path is still ours; false,
    // with `holder`, when another process holds the new one.
    bool retake(qint64 *holder = nullptr);
    void release();

private:
    QString m_path;
    int m_fd = -1;
};

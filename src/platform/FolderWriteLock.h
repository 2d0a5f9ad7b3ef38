#pragma once

#include <QByteArray>

// The writers' lock of SafeFileWriter: an exclusive flock on the folder that
// holds a file, held for the lifetime of the object. A lock another process
// holds is waited for a few seconds at most; acquired() then says false.
// A folder that cannot be opened, or a file system without flock, is not
// locked, and the replace's own checks stand alone.
class FolderWriteLock
{
public:
    explicit FolderWriteLock(const QByteArray &dir);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock &) = delete;
    FolderWriteLock &operator=(const FolderWriteLock &) = delete;

    // False when another writer held the lock for too long.
    bool acquired() const { return m_fd < 0 || m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

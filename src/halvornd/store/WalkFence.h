#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>

// What a walk never enters: the folders that hold its root (reached again
// through a link or a mount, they hold the root and everything beside it),
// and pseudo file systems, by device and inode and by file-system type, so
// that neither a link nor a bind mount leads there. Its stats and the
// file-system look at each new device go through BoundedFileAccess: a
// device whose file system does not answer within the bound is not entered
// in this walk.
class WalkFence
{
public:
    // `realRoot`: the walk's root with every link resolved.
    explicit WalkFence(const QByteArray &realRoot);

    // Why the folder must not be entered; empty when it may. `answers` is
    // set false (and nothing is said) when the folder's file system did not
    // answer: the walk leaves it as the last walk found it.
    QString refusal(const QByteArray &path, const struct stat &st, bool *answers);

private:
    enum class FileSystem { Files, KernelState, NotAnswering };
    std::set<std::pair<dev_t, ino_t>> m_ancestors;
    std::map<dev_t, FileSystem> m_devices;
};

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
// that neither a link nor a bind mount leads there.
class WalkFence
{
public:
    // `realRoot`: the walk's root with every link resolved.
    explicit WalkFence(const QByteArray &realRoot);

    // Why the folder must not be entered; empty when it may.
    QString refusal(const QByteArray &path, const struct stat &st);

private:
    std::set<std::pair<dev_t, ino_t>> m_ancestors;
    std::map<dev_t, bool> m_pseudo; // device -> a pseudo file system
};

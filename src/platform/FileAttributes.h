#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <sys/types.h>

// What a user set on a file besides its bytes: owner, group, permission bits
// and extended attributes (among them its access control lists, kept as the
// `system.posix_acl_*` attributes). A replace reads them from the file it
// replaces and gives them to the new file before it takes the old one's
// place, as editors and rsync do, so a file shared through its group or an
// ACL stays shared after our writes.
class FileAttributes
{
public:
    // The attributes of the file at `path` (not following a symbolic link);
    // false when it cannot be looked at. Extended attributes that cannot be
    // read are left out and named in `unreadable`.
    bool read(const QByteArray &path, QStringList *unreadable = nullptr);

    // Gives the attributes to the file open at `fd`: owner and group where
    // permitted (an ordinary user keeps only a group of theirs), then the
    // extended attributes, then the permission bits (a change of owner
    // clears set-id bits). Returns what could not be given, one line each;
    // empty when all of it was.
    QStringList applyTo(int fd) const;

    // Says in the system log, once per file and process, what of a file's
    // attributes a replace could not keep.
    static void logMissed(const QByteArray &target, const QStringList &missed);

    mode_t mode() const { return m_mode; }
    uid_t owner() const { return m_owner; }
    gid_t group() const { return m_group; }

private:
    mode_t m_mode = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    QList<QPair<QByteArray, QByteArray>> m_xattrs;
};

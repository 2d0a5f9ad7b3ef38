#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// What a user sets on a file besides its bytes, for tests that check a write
// keeps it: an extended attribute in the user namespace and an access
// control list naming another user.
class UserAttributes
{
public:
    // The value of the extended attribute `name` of the file at `path` (not
    // following a link), or "<none>".
    static QByteArray xattr(const QString &path, const char *name);

    // An access control list as the kernel keeps it in
    // `system.posix_acl_access`: the owner, the named `user` and the group
    // may read and write, others nothing.
    static QByteArray aclGivingUser(uid_t user);

    // Sets `user.<name>` = `value` and the ACL above (for uid 1234) on the
    // file at `path`; false with errno set when the file system refuses.
    static bool set(const QString &path, const char *name, const QByteArray &value);
};

/*
 * Works on extended attributes through the l-variants of the calls, which act on a link itself,
 * and builds the access control list byte by byte.
 */
#include "support/UserAttributes.h"

#include <QFile>

#include <sys/xattr.h>

QByteArray UserAttributes::xattr(const QString &path, const char *name)
{
    char buf[1024];
    const ssize_t n = ::lgetxattr(QFile::encodeName(path).constData(), name, buf, sizeof buf);
    return n < 0 ? QByteArray("<none>") : QByteArray(buf, n);
}

QByteArray UserAttributes::aclGivingUser(uid_t user)
{
    QByteArray acl;
    const auto add32 = [&acl](quint32 v) { acl.append(reinterpret_cast<const char *>(&v), 4); };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&perm), 2);
        add32(id);
    };
    add32(2);                    // version
    // Permission 6 is read (4) plus write (2). With the 4-byte version, five entries of 8 bytes
    // make 44 bytes.
    entry(0x01, 6, 0xFFFFFFFFu); // owner
    entry(0x02, 6, user);        // the named user
    entry(0x04, 6, 0xFFFFFFFFu); // group
    entry(0x10, 6, 0xFFFFFFFFu); // mask
    entry(0x20, 0, 0xFFFFFFFFu); // others
    return acl;
}

bool UserAttributes::set(const QString &path, const char *name, const QByteArray &value)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray key = QByteArray("user.") + name;
    const QByteArray acl = aclGivingUser(1234);
    // The list is tried only once the attribute is set.
    return ::lsetxattr(file.constData(), key.constData(), value.constData(), size_t(value.size()), 0) == 0
        && ::lsetxattr(file.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) == 0;
}

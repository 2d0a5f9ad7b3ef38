#include "platform/FileAttributes.h"

#include "platform/SystemLog.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString fileAttributesErrno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The names of the file's extended attributes, or none when they cannot be
// listed (a file system without them).
QList<QByteArray> fileAttributeNames(const QByteArray &path)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const ssize_t size = ::llistxattr(path.constData(), nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t got = ::llistxattr(path.constData(), names.data(), size_t(names.size()));
        if (got < 0 && errno == ERANGE)
            continue; // one was added meanwhile
        if (got <= 0)
            return {};
        names.truncate(got);
        QList<QByteArray> list = names.split('\0');
        list.removeAll(QByteArray());
        return list;
    }
    return {};
}

// One extended attribute's value; false when it cannot be read.
bool fileAttributeValue(const QByteArray &path, const QByteArray &name, QByteArray *value)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const ssize_t size = ::lgetxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value->resize(size);
        const ssize_t got = ::lgetxattr(path.constData(), name.constData(), value->data(), size_t(value->size()));
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        value->truncate(got);
        return true;
    }
    return false;
}

} // namespace

void FileAttributes::logMissed(const QByteArray &target, const QStringList &missed)
{
    static std::mutex mutex;
    static QSet<QString> said;
    const QString line = QStringLiteral("%1: a replace could not keep the file's %2")
                             .arg(QFile::decodeName(target), missed.join(QStringLiteral(", ")));
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (said.contains(line))
            return;
        said.insert(line);
    }
    SystemLog::write(SystemLog::Level::Warning, line);
}

bool FileAttributes::read(const QByteArray &path, QStringList *unreadable)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    m_mode = st.st_mode & 07777;
    m_owner = st.st_uid;
    m_group = st.st_gid;
    m_xattrs.clear();
    for (const QByteArray &name : fileAttributeNames(path)) {
        QByteArray value;
        if (fileAttributeValue(path, name, &value))
            m_xattrs.append({name, value});
        else if (unreadable)
            unreadable->append(QStringLiteral("extended attribute %1 (%2)")
                                   .arg(QString::fromUtf8(name), fileAttributesErrno()));
    }
    return true;
}

QStringList FileAttributes::applyTo(int fd) const
{
    QStringList missed;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return {QStringLiteral("owner, group and permissions (%1)").arg(fileAttributesErrno())};
    if (now.st_uid != m_owner || now.st_gid != m_group) {
        if (::fchown(fd, m_owner, m_group) != 0) {
            // An ordinary user cannot give a file away, but may keep its
            // group when it is one of theirs.
            missed.append(QStringLiteral("owner %1 (%2)").arg(m_owner).arg(fileAttributesErrno()));
            if (now.st_gid != m_group && ::fchown(fd, uid_t(-1), m_group) != 0)
                missed.append(QStringLiteral("group %1 (%2)").arg(m_group).arg(fileAttributesErrno()));
        }
    }
    for (const auto &[name, value] : m_xattrs) {
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            missed.append(QStringLiteral("extended attribute %1 (%2)").arg(QString::fromUtf8(name), fileAttributesErrno()));
    }
    // Last, as a change of owner clears the set-id bits; with an access
    // control list in place this sets its mask from the group bits, which
    // the list's own mask matches.
    if (::fchmod(fd, m_mode) != 0) {
        // Set-id bits an ordinary user may not set on a file of a group not
        // theirs: keep the rest.
        if (::fchmod(fd, m_mode & 0777) != 0)
            missed.append(QStringLiteral("permissions %1 (%2)").arg(m_mode, 4, 8, QLatin1Char('0')).arg(fileAttributesErrno()));
        else
            missed.append(QStringLiteral("set-id bits of permissions %1").arg(m_mode, 4, 8, QLatin1Char('0')));
    }
    return missed;
}

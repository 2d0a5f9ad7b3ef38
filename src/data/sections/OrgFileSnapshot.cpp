#include "data/sections/OrgFileSnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

OrgFileSnapshot::Stamp OrgFileSnapshot::stamp(const QString &path)
{
    Stamp s;
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

OrgFileSnapshot OrgFileSnapshot::read(const QString &path)
{
    OrgFileSnapshot snapshot;
    snapshot.m_path = path;
    snapshot.m_stamp = stamp(path);
    snapshot.m_exists = snapshot.m_stamp.exists;
    if (!snapshot.m_exists)
        return snapshot;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        snapshot.m_readError = file.errorString();
        return snapshot;
    }
    snapshot.m_bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        snapshot.m_readError = file.errorString();
    snapshot.m_writable = QFileInfo(path).isWritable();
    return snapshot;
}

OrgFileSnapshot::WriteResult OrgFileSnapshot::write(const QByteArray &bytes, QString *error) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return WriteResult::Failed;
    }
    if (file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        file.cancelWriting();
        return WriteResult::Failed;
    }
    // The last moment before the rename: a file changed since it was read is
    // left as it is and read again by the caller.
    if (!(stamp(m_path) == m_stamp)) {
        file.cancelWriting();
        return WriteResult::Changed;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

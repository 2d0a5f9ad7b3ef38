#include "platform/LateWriteRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString LateWriteRecord::path()
{
    return QDir::homePath() + QStringLiteral("/.cache/halvorn/late-writes");
}

bool LateWriteRecord::add(const QString &copy)
{
    const QString list = path();
    const QString folder = QFileInfo(list).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    const int fd = ::open(QFile::encodeName(list).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const QByteArray line = QFile::encodeName(copy) + '\n';
    ssize_t n;
    do
        n = ::write(fd, line.constData(), size_t(line.size()));
    while (n < 0 && errno == EINTR);
    ::close(fd);
    return n == ssize_t(line.size());
}

QStringList LateWriteRecord::readSince(const QString &listPath, qint64 *offset)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() < *offset)
        *offset = 0;
    if (!file.seek(*offset))
        return {};
    const QByteArray added = file.readAll();
    // Only whole lines; a line still being written is read next time.
    const qsizetype end = added.lastIndexOf('\n');
    if (end < 0)
        return {};
    *offset += end + 1;
    QStringList paths;
    for (const QByteArray &line : added.left(end).split('\n'))
        if (!line.isEmpty())
            paths << QFile::decodeName(line);
    return paths;
}

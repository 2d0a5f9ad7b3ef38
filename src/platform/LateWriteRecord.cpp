#include "platform/LateWriteRecord.h"

#include "platform/RegularFile.h"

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

namespace {

// Marks a line that names an entry in two files; a kept copy's line is its
// absolute path. The fields are separated by NUL, which no path holds.
constexpr char kLateWriteInBoth[] = "in-both";

int lateWriteListOpen()
{
    const QString list = LateWriteRecord::path();
    const QString folder = QFileInfo(list).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    // Only a regular file is added to: a FIFO put in the list's place is
    // refused at once instead of holding the writer until some program
    // reads it.
    return RegularFile::openForAppending(QFile::encodeName(list), 0600, false);
}

bool lateWriteListAppend(const QByteArray &line, int heldFd = -1)
{
    const int fd = heldFd >= 0 ? heldFd : lateWriteListOpen();
    if (fd < 0)
        return false;
    ssize_t n;
    do
        n = ::write(fd, line.constData(), size_t(line.size()));
    while (n < 0 && errno == EINTR);
    if (fd != heldFd)
        ::close(fd);
    return n == ssize_t(line.size());
}

} // namespace

bool LateWriteRecord::add(const QString &copy)
{
    return lateWriteListAppend(QFile::encodeName(copy) + '\n');
}

bool LateWriteRecord::addInBoth(const QString &first, const QString &second, const QString &title, int listFd)
{
    // A title holds no line break; nor may it hold the field separator.
    QByteArray named = title.toUtf8();
    named.replace('\0', ' ').replace('\n', ' ');
    return lateWriteListAppend(QByteArray(kLateWriteInBoth) + '\0' + QFile::encodeName(first) + '\0'
                                   + QFile::encodeName(second) + '\0' + named + '\n',
                               listFd);
}

int LateWriteRecord::openForAppending()
{
    return lateWriteListOpen();
}

QList<LateWriteRecord::Entry> LateWriteRecord::readSince(const QString &listPath, qint64 *offset)
{
    QFile file(listPath);
    if (!RegularFile::open(file))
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
    QList<Entry> entries;
    for (const QByteArray &line : added.left(end).split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\0');
        Entry entry;
        if ((fields.size() == 3 || fields.size() == 4) && fields.first() == kLateWriteInBoth) {
            entry.first = QFile::decodeName(fields.at(1));
            entry.second = QFile::decodeName(fields.at(2));
            entry.title = QString::fromUtf8(fields.value(3));
        } else if (fields.size() == 1) {
            entry.copy = QFile::decodeName(line);
        } else {
            continue; // a kind of line this program does not know
        }
        entries << entry;
    }
    return entries;
}

#include "platform/LateWriteRecord.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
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

// Adds what one whole line of the list names to `entries`.
void addLine(const QByteArray &line, QList<LateWriteRecord::Entry> &entries)
{
    if (line.isEmpty())
        return;
    const QList<QByteArray> fields = line.split('\0');
    LateWriteRecord::Entry entry;
    if ((fields.size() == 3 || fields.size() == 4) && fields.first() == kLateWriteInBoth) {
        entry.first = QFile::decodeName(fields.at(1));
        entry.second = QFile::decodeName(fields.at(2));
        entry.title = QString::fromUtf8(fields.value(3));
    } else if (fields.size() == 1) {
        entry.copy = QFile::decodeName(line);
    } else {
        return; // a kind of line this program does not know
    }
    entries << entry;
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
    // Reading starts inside a line when the byte before is not a line feed:
    // the rest of a run passed over at the last look, which is no line either.
    bool skipping = false;
    if (*offset > 0) {
        char before = '\n';
        if (!file.seek(*offset - 1) || !file.getChar(&before))
            return {};
        skipping = before != '\n';
    } else if (!file.seek(0)) {
        return {};
    }
    // The list is read in pieces, and a line is kept only up to a bound far
    // beyond what we write: whatever was put in the list, reading it takes
    // little memory, and bytes without a line feed are passed over once.
    constexpr qint64 pieceSize = 64 * 1024;
    constexpr qsizetype longestLine = 1024 * 1024;
    QByteArray piece(pieceSize, Qt::Uninitialized);
    QByteArray line;
    QList<Entry> entries;
    qint64 at = *offset; // where the piece read next begins
    for (;;) {
        const qint64 got = file.read(piece.data(), pieceSize);
        if (got <= 0)
            break;
        qsizetype from = 0;
        while (from < got) {
            const auto *feed = static_cast<const char *>(std::memchr(piece.constData() + from, '\n', size_t(got - from)));
            const qsizetype end = feed ? feed - piece.constData() : got;
            if (!skipping && line.size() + (end - from) > longestLine) {
                skipping = true;
                line = QByteArray();
            }
            if (!skipping)
                line.append(piece.constData() + from, end - from);
            if (!feed)
                break;
            if (!skipping)
                addLine(line, entries);
            line.clear();
            skipping = false;
            from = end + 1;
            *offset = at + from;
        }
        at += got;
        // A run too long to be a line is passed over for good; a line still
        // being written is read whole next time.
        if (skipping)
            *offset = at;
    }
    return entries;
}

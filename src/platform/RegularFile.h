#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <limits>
#include <sys/stat.h>

class QFile;

// Opens the user's files for reading only when they are regular files. A
// path the user (or another program) turned into a FIFO, a device or a
// socket would block the opening or reading thread for good; it is opened
// without waiting (O_NONBLOCK) and refused after a look at what was opened.
class RegularFile
{
public:
    // A read-only descriptor of the regular file at `path` (links followed),
    // close-on-exec; -1 with errno set when it cannot be opened, or EINVAL
    // when the path names something other than a regular file. `st`, when
    // given, receives the file's status.
    static int openForReading(const QByteArray &path, struct stat *st = nullptr);

    // `file` opened read-only on the regular file its name names (the
    // descriptor is the QFile's to close); false when it is not one or cannot
    // be opened, with the reason in file.errorString() terms via `error` and
    // errno as the opening left it.
    static bool open(QFile &file, QString *error = nullptr);

    // A descriptor for appending to the regular file at `path`, created with
    // `mode` (less the umask) when missing, close-on-exec; -1 with errno set
    // when it cannot be opened, or EINVAL when the path names something other
    // than a regular file (a FIFO nobody reads answers at once, never holding
    // the caller). Links are followed unless `followLinks` is false.
    static int openForAppending(const QByteArray &path, mode_t mode = 0600, bool followLinks = true);
    // `file` opened for appending the same way (the descriptor is the
    // QFile's to close).
    static bool openToAppend(QFile &file, mode_t mode = 0600);

    // Appends to `bytes` what an open file holds from its offset on, to its
    // end or until `bytes` holds more than `limit` bytes (a reader that
    // refuses larger files needs no more to refuse one); false when reading
    // fails.
    static bool readFrom(int fd, QByteArray *bytes, qsizetype limit = std::numeric_limits<qsizetype>::max());
    // Reads what an open file holds from its offset on a piece at a time
    // through one buffer of 1 MiB, handing each piece to `take` (which
    // answers false to stop there): a large file is looked at without room
    // for all of it. False when a read fails or `take` stopped.
    static bool readPieces(int fd, const std::function<bool(QByteArrayView piece)> &take);

    enum class Holds { Same, Other, Unreadable };
    // Whether an open file holds exactly `expected` from its offset on, read
    // a piece at a time through readPieces() and compared as it comes: a
    // large file is checked without room for all of it and without a digest.
    // Unreadable (errno set) when a read failed before a difference showed.
    static Holds holds(int fd, QByteArrayView expected);
    // Whether an open file, whole, holds exactly `expected`: a file of
    // another size is Other at once, without a read; one of the same size is
    // compared from its start through holds(). `st`, when given, is the
    // file's status as the caller took it; otherwise it is taken here.
    // Unreadable (errno set) when the status, the seek or a read failed
    // before a difference showed.
    static Holds holdsWhole(int fd, QByteArrayView expected, const struct stat *st = nullptr);

    struct Read
    {
        bool ok = false;
        bool exists = true;   // false: nothing at the path (ENOENT)
        QByteArray bytes;
        struct stat status {};
        QString error;        // why not, when !ok
    };
    // The whole of the regular file at `path`.
    static Read read(const QString &path);

    // Whether an SQLite database at `path` can be opened without waiting:
    // the database and the journal files SQLite opens beside it are each a
    // regular file or absent (SQLite opens them itself, blocking, so a FIFO
    // there would hold the opening thread for good). False with the name and
    // the reason in `why` otherwise.
    static bool databaseOpenable(const QString &path, QString *why = nullptr);
};

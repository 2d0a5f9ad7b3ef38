#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Keeps an eye on the files SafeFileWriter swapped out and removed, for a
// while after the replace returned.
//
// A program that opens the file for writing (a shell's >>) looks its name up
// first and opens what it found a moment later. When the replace exchanges
// the file between the two, the program opens the old file, which is no
// longer under the name: its open() may come after every check of the
// replace, and what it writes would land in a removed file nobody reads. No
// check at the time of the replace can see such an open coming, so the old
// file is kept open here and looked at again once it is settled (a few
// seconds after the replace, and as long as somebody still has it open for
// writing, within limits):
//  - unchanged: it is let go;
//  - what it held with bytes added at its end (an appending program): the
//    added bytes are appended to the file under the name, through a further
//    replace, and the system log says so;
//  - otherwise (a program rewrote it in place): its bytes are kept beside the
//    file as `<name>.late-write-<date>-<time>` and the system log says where,
//    as neither they nor the replace's own bytes may be lost.
//
// One thread of the process does the looking; it ends, after a last look at
// every file, when the process exits.
class LateWriteGuard
{
public:
    // Takes over `fd`, open for reading on a removed file that was at
    // `target` (the path without symbolic links) and then held `baseSize`
    // bytes of SHA-256 `baseSha256`; closes it when done. Does nothing for a
    // negative fd. `baseBytes`, when given, are those bytes: the file is then
    // compared with them as it is read rather than read whole and hashed.
    static void watch(int fd, const QByteArray &target, const QByteArray &baseSha256, qint64 baseSize,
                      const QByteArray &baseBytes = QByteArray());

    // Takes over `fd`, open for reading on another program's save that a
    // replace put back under `target` after its own bytes had been there for
    // a moment, and `ownLines`, the lines that save added. A program that
    // read the replace's bytes in that moment may save again from them,
    // without those lines. When, once settled, the file under the name is
    // another file holding none of them, the save is kept beside the file as
    // `<name>.late-write-<date>-<time>` and the system log says where.
    static void watchRestored(int fd, const QByteArray &target, const QList<QByteArray> &ownLines);

    // Folders whose org files (in subfolders too) are also looked at before
    // a copy is kept: a program's GTD roots, where an entry another program
    // saved may be safe in another file by now (a move's destination).
    static void alsoLookIn(const QStringList &folders);

    // Looks at every watched file now rather than when it is due and returns
    // once all are done (waiting, within limits, for programs that still
    // have one open for writing).
    static void settle();

    // Keeps `bytes` another program wrote for `target` in a new file beside
    // it, `<name>.late-write-<date>-<time>`, and says in the system log what
    // happened (`what`) and where they are; the file's name, or an empty
    // string when none could be made (logged as an error). No copy is made
    // when every line of `bytes` is already in the file or in another file
    // beside it (nothing would be lost; logged as a notice).
    static QString keepBeside(const QByteArray &target, const QByteArray &bytes, const QString &what);
    // The same for a whole file, moved there in one rename (it takes no
    // writers' lock, so a replace that holds one can call it); a file that
    // needs no copy is removed.
    static QString moveBeside(const QByteArray &target, const QByteArray &file, const QString &what);
};

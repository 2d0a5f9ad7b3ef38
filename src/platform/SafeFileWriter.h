#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// Replaces a user's file without ever losing a write made by someone else,
// and shared by every program of ours that writes org files (halvornd and
// Tarsel), so they exclude each other and check the same way.
//
//   SafeFileWriter::Result r = SafeFileWriter::replace(path, basedOn, bytes);
//   // r.outcome: Written, Unchanged, Conflict (re-read and re-apply), Failed
//
// A replace
//  1. takes the writers' lock of the file (below), so halvornd and Tarsel
//     never run their check-and-swap on one file at the same time;
//  2. checks that the file still holds `basedOn` (else Conflict, nothing
//     written) and that it may be written: a file its owner cannot write
//     (made read-only) is refused, root included, as editors refuse it
//     (Failed, with the reason);
//  3. writes the new bytes to a synced temporary file beside the file, with
//     its owner (where permitted), group, permission bits and extended
//     attributes, ACLs among them (what cannot be kept is logged). The file
//     gets its name (`.<name>.halvorn-<pid>-<n>.tmp`) only once it is whole,
//     so a failed write leaves nothing behind; a write lease on it holds
//     back any program that opens it until the replace is settled;
//  4. exchanges the temporary file and the file in one step
//     (renameat2 RENAME_EXCHANGE), then compares what was swapped out with
//     `basedOn`: when another program (an editor, which takes no lock) saved
//     in the meantime, the two are exchanged back, so its save is in place
//     again, and the answer is Conflict. A program held back in its open()
//     of our file meanwhile then finds that save in it, never our
//     unconfirmed bytes (should the other program have removed the file
//     before its latest save could go back, that save is kept beside the
//     file as `<name>.late-write-<date>-<time>`);
//  5. removes what was swapped out and syncs the folder. A program that
//     looked the name up before the exchange may open the removed file only
//     afterwards and write into it; the removed file is watched for a few
//     seconds more and what such a program wrote is carried over into the
//     file (LateWriteGuard).
// There is no instant in which a save by another program can be replaced
// unseen: whatever the file held when it was exchanged is compared.
//
// The writers' lock is an advisory flock on the folder that holds the file
// (after following symbolic links). It creates no file in the user's folders
// and names the same lock whatever path spelling a caller uses. It is held
// only for one check-and-swap, so callers never nest it. A lock another
// process holds for more than a few seconds answers Conflict.
//
// A symbolic link is followed: the file it points to is replaced and the link
// stays a link. File systems without RENAME_EXCHANGE fall back to a rename
// right after a last check.
class SafeFileWriter
{
public:
    enum class Outcome {
        Written,   // the new bytes are in place
        Unchanged, // the file already holds the new bytes; nothing written
        Conflict,  // the file is not what the change was based on (or another
                   // writer held the lock too long): re-read, re-apply, retry
        Exists,    // create(): a file of that name exists
        Failed,    // an I/O error; nothing replaced (see error)
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString error;
        // The replaced file as written (valid on Written): device, inode,
        // size and modification time, for callers that fingerprint files.
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 mtimeNs = 0;

        bool written() const { return outcome == Outcome::Written; }
    };

    // Replaces `path` with `bytes` when it still holds `basedOn`. A missing
    // file is a Conflict (use create()).
    static Result replace(const QString &path, const QByteArray &basedOn, const QByteArray &bytes);
    // The same, for callers that kept only the SHA-256 of what they read.
    static Result replaceHashed(const QString &path, const QByteArray &basedOnSha256, const QByteArray &bytes);
    // The same, for callers that kept both the bytes and their SHA-256
    // (`basedOnSha256` must be the digest of `basedOn`): the file is compared
    // with `basedOn` as it is read, without hashing it or holding it whole.
    static Result replaceKnown(const QString &path, const QByteArray &basedOn, const QByteArray &basedOnSha256,
                               const QByteArray &bytes);

    // Creates a new file with mode `mode` & ~umask; never replaces an
    // existing name (Exists).
    static Result create(const QString &path, const QByteArray &bytes, mode_t mode = 0666);

    static QByteArray sha256(const QByteArray &bytes);
    // Appends to `bytes` all an open file holds from its offset on; false
    // when reading fails.
    static bool readFrom(int fd, QByteArray *bytes);

    // Looks now at the files replaces removed in the last few seconds and
    // carries over what other programs wrote into them since (step 5 above),
    // instead of when they are due; returns when that is done. For a caller
    // that reads the files right after other programs wrote beside it, such
    // as a test; the process does the same at exit.
    static void settleLateWrites();

    // Whether some program has the file open for writing right now (an
    // editor saving it in place). False where that cannot be told.
    static bool isBeingWritten(const QString &path);

    // For tests: the moments of a replace at which another program's moves
    // can be staged, and a hook called at each with the file's path (without
    // symbolic links). Null: none.
    enum class Step {
        TemporaryWritten,        // step 3, the bytes synced, before the file gets its name
        BeforeExchange,          // step 4, after the last look
        BeforeRestore,           // the swapped-out file was not what the change was based on
        BetweenRestoreExchanges, // the other program had saved once more; its two saves are swapped
    };
    static void setStepHookForTests(std::function<void(Step, const QByteArray &target)> hook);

    // Whether `fileName` is one of our temporary files; `pid` receives the
    // writer's process id.
    static bool isTemporaryName(const QString &fileName, qint64 *pid = nullptr);
    // Removes the temporary files in `dir` (not recursive) whose writer
    // process is gone; returns how many it removed.
    static int removeStaleTemporaries(const QString &dir);
};

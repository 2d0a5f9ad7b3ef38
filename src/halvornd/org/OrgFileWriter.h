#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What a file looked like when it was read: enough to tell whether someone
// changed it since.
struct OrgFileFingerprint
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    QByteArray sha256;   // of the bytes read
    bool exists = false;

    bool sameStat(const OrgFileFingerprint &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode
               && size == other.size && mtimeNs == other.mtimeNs;
    }
};

// Reads and fingerprints org files, and replaces them through SafeFileWriter
// (shared with Tarsel): never overwriting an edit made behind our back, the
// file must still hold the bytes that were read when the new file is
// exchanged in, and what was exchanged out is checked again.
class OrgFileWriter
{
public:
    enum class Result {
        Written,   // the new bytes are in place
        Unchanged, // the new bytes equal the file's; nothing written
        Changed,   // the file is not what was read: re-read, re-apply, retry
        Exists,    // create(): a file of that name exists
        Failed,    // an I/O error; nothing replaced
    };

    struct ReadResult
    {
        bool ok = false;
        QByteArray bytes;
        OrgFileFingerprint fingerprint;
        QString error;
    };

    // Reads a file and fingerprints what was read; a missing file is ok with
    // no bytes and fingerprint.exists false.
    static ReadResult read(const QString &path);
    // The fingerprint of what the file holds now, hashed as it is read,
    // without keeping its bytes (ReadResult::bytes stays empty): what read()
    // would fingerprint, for a caller that only compares.
    static ReadResult fingerprintOf(const QString &path);
    // The same for a caller that holds bytes the file may still hold
    // (`known`, of digest `knownSha256`): the file is compared with them as
    // it is read. The fingerprint carries `knownSha256` when it holds them,
    // and no digest otherwise (it differs from any).
    static ReadResult fingerprintAgainst(const QString &path, const QByteArray &known, const QByteArray &knownSha256);
    // stat part only (no hash).
    static OrgFileFingerprint stat(const QString &path);
    // Whether the file still holds what `read` fingerprints, in one look
    // through one descriptor: nobody has it open for writing (a program
    // saving it in place) nor opens it meanwhile (a read lease, where one can
    // be had), and its inode, size, time and bytes match, before and after
    // the bytes are hashed. Looks taken one after the other (a stat, then a
    // hash) can each match while the file changes in between: a save in
    // place empties the file each time, and empty bytes hash alike each time.
    static bool unchangedSince(const QString &path, const OrgFileFingerprint &read);
    // The same look for a caller that kept the bytes only: whether the file
    // holds exactly `bytes`, with nobody writing it.
    static bool holds(const QString &path, const QByteArray &bytes);
    // read() in that one look: `settled` tells whether nobody had the file
    // open for writing nor opened it for writing during the read, and its
    // inode, size and time were the same after the read as before. Reads
    // taken one after the other (and a look for a writer between them) can
    // each fall in another save's empty moment and agree; a settled read is
    // what the file holds. Not settled, the file is read all the same (a
    // save going on, or no look to be had): what it shows is in the file.
    // A missing file is settled: a save in place never removes the file.
    static ReadResult readAtOnce(const QString &path, bool *settled);

    // Replaces `path` (a symbolic link is followed, the link stays) with
    // `bytes` when the file is still what `expected` describes. On Written,
    // `written` receives the new fingerprint.
    static Result write(const QString &path, const OrgFileFingerprint &expected, const QByteArray &bytes,
                        OrgFileFingerprint *written = nullptr, QString *error = nullptr);

    // The same, when the caller still holds the bytes `expected` was taken
    // of (`basedOn`): the file is compared with them as it is read rather
    // than read whole and hashed.
    static Result writeOver(const QString &path, const OrgFileFingerprint &expected, const QByteArray &basedOn,
                            const QByteArray &bytes, OrgFileFingerprint *written = nullptr, QString *error = nullptr);

    // Creates a new file; never replaces an existing one (Exists).
    static Result create(const QString &path, const QByteArray &bytes,
                         OrgFileFingerprint *written = nullptr, QString *error = nullptr);

    static QByteArray hash(const QByteArray &bytes);

    // For tests: called with the path each time read() or readAtOnce()
    // reads a file's bytes, so that a test can count the reads of one
    // look. Null: none.
    static void setReadHookForTests(std::function<void(const QString &path)> hook);
};

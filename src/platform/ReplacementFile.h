#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/stat.h>

class FileAttributes;

// The new file of a replace (SafeFileWriter): the new bytes, synced, in a
// temporary file beside the file they replace, kept open.
//
// It is written without a name (O_TMPFILE) and named
// `.<name>.halvorn-<pid>-<n>.tmp` only once it is whole, so a write that
// fails, in a folder that may no longer let a file be removed, leaves
// nothing behind; file systems without nameless files get a named one from
// the start. While leased(), a write lease on it holds back any other
// program that opens it, reading or writing, until release(): nobody reads
// new bytes that are not yet confirmed.
class ReplacementFile
{
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Writes `bytes` beside `target` with the replaced file's `attributes`
    // (null: a new file with mode `newMode` less the umask); `written` is
    // called once the bytes are synced, before the file gets its name. False
    // with `error` when it could not be made; nothing is left then.
    bool make(const QByteArray &target, const QByteArray &bytes, const FileAttributes *attributes,
              const std::function<void()> &written, QString *error, mode_t newMode = 0666);

    const QByteArray &path() const { return m_path; }
    // The file as written (whatever name it has later).
    const struct stat &stat() const { return m_stat; }
    int fd() const { return m_fd; }
    bool leased() const { return m_leased; }
    // Whether another program opened the file while the lease was held.
    bool opened() const;
    // Lets programs waiting in their open() go on; closes the file.
    void release();

    // Removes a temporary file of ours; when its folder does not let it go
    // now, it is tried again at the next write of this process or at its
    // exit.
    static void remove(const QByteArray &path);
    static void retryRemovals();

    // The folder of a file's path: where its replacement is made, and the
    // folder a replace locks and syncs ("." for a bare name).
    static QByteArray directoryOf(const QByteArray &file);

private:
    bool fill(const QByteArray &target, const QByteArray &bytes, const FileAttributes *attributes);
    bool makeNameless(const QByteArray &dir, const QByteArray &target, const QByteArray &bytes,
                      const FileAttributes *attributes, const std::function<void()> &written, QString *error);
    bool makeNamed(const QByteArray &dir, const QByteArray &target, const QByteArray &bytes,
                   const FileAttributes *attributes, const std::function<void()> &written, QString *error,
                   mode_t newMode);

    QByteArray m_path;
    struct stat m_stat {};
    int m_fd = -1;
    bool m_leased = false;
};

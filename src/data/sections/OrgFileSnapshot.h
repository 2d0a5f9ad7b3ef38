#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The bytes of one org file as read, with what identifies that version
// (inode, size, modification time), so a write can tell whether anybody
// (halvornd, an editor) changed the file since it was read.
class OrgFileSnapshot
{
public:
    enum class WriteResult { Written, Changed, Failed };

    // Reads the whole file. A missing file is an empty snapshot that exists()
    // reports false for; readError() is set when it exists and cannot be read.
    static OrgFileSnapshot read(const QString &path);

    QString path() const { return m_path; }
    bool exists() const { return m_exists; }
    bool isWritable() const { return m_writable; }
    QString readError() const { return m_readError; }
    const QByteArray &bytes() const { return m_bytes; }

    // Replaces the file with `bytes` atomically (a temporary file renamed
    // over it; a symbolic link stays a link and its target is written), but
    // only when the file is still the version read: otherwise nothing is
    // written and Changed comes back. `error` says why a write failed.
    WriteResult write(const QByteArray &bytes, QString *error) const;

private:
    struct Stamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp &other) const = default;
    };
    static Stamp stamp(const QString &path);

    QString m_path;
    bool m_exists = false;
    bool m_writable = false;
    QString m_readError;
    QByteArray m_bytes;
    Stamp m_stamp;
};

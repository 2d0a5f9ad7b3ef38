#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The bytes of one org file as read, so that a write replaces the file only
// while it still holds them: a change by anybody else since (halvornd, an
// editor, a program appending) is never overwritten.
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

    // Replaces the file with `bytes` atomically through SafeFileWriter (a
    // symbolic link stays a link and its target is written), but only while
    // the file still holds the bytes read: otherwise nothing is written and
    // Changed comes back, and the caller reads again. A file that was missing
    // is created, unless somebody created it meanwhile (Changed). `error`
    // says why a write failed.
    WriteResult write(const QByteArray &bytes, QString *error) const;

    // How often a caller reads again and retries after Changed before it
    // gives up, and the pause before retry number `attempt` (1, 2, ...): a
    // program that keeps appending gets a moment to finish.
    static constexpr int writeAttempts = 40;
    static void pauseBeforeRetry(int attempt);

private:
    QString m_path;
    bool m_exists = false;
    bool m_writable = false;
    QString m_readError;
    QByteArray m_bytes;
};

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A throw-away Dovecot IMAP server on 127.0.0.1 for one test: its own
// configuration, base and state folders, a passwd-file of users and a
// maildir per user, on a free port, either plain (no STARTTLS offered) or
// TLS from the first byte with a self-signed certificate made at start.
// Dovecot refuses to run its login processes as root, so under root the
// whole server runs as "nobody"; otherwise as the test's own user.
class DovecotServer
{
public:
    enum class Security { Plain, Tls };

    explicit DovecotServer(Security security = Security::Plain);
    ~DovecotServer();
    DovecotServer(const DovecotServer &) = delete;
    DovecotServer &operator=(const DovecotServer &) = delete;

    // Before start().
    void addUser(const QString &user, const QString &password);
    // Any time. `folder` empty for INBOX; other folders use maildir++ names
    // (".Projects"). Messages get UIDs in the order they are added.
    void addMessage(const QString &user, const QString &folder, const QByteArray &message, bool seen);

    bool start(QString *error);
    void stop();

    int port() const { return m_port; }
    // The server's certificate, to be trusted through SSL_CERT_FILE.
    QString certificateFile() const;
    QByteArray log() const;
    // Messages of a folder whose maildir flags hold \Seen.
    int seenCount(const QString &user, const QString &folder) const;

    static int freePort();

private:
    QString path(const QString &relative) const;
    QString maildir(const QString &user, const QString &folder) const;
    bool writeConfig(QString *error);
    void handOver(const QString &path) const;

    Security m_security;
    QTemporaryDir m_dir;
    QProcess m_process;
    QStringList m_passwd;
    int m_port = 0;
    int m_sequence = 0;
    bool m_asNobody = false;
};

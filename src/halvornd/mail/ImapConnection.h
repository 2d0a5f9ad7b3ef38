#pragma once

#include "halvornd/mail/ImapResponse.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

class ImapTransport;

// One logged-in IMAP session. The transport (CurlImapTransport: libcurl
// connects with TLS, or STARTTLS on a plain port, verifies the server's
// certificate and logs in; the commands after that are written and read
// there, so literals in FETCH replies arrive whole) lives in the mail
// library (MailLibrary), loaded when mail is first read. The password goes
// to libcurl only: it is never kept, logged or shown.
class ImapConnection
{
public:
    struct Settings
    {
        QString host;
        int port = 993;
        bool useTls = true;        // TLS from the first byte (imaps)
        bool allowCleartext = false; // plain port: log in even without STARTTLS
        QString username;
        QString password;
        std::chrono::milliseconds connectTimeout{10000};
        std::chrono::milliseconds totalTimeout{30000};
    };

    struct Result
    {
        bool ok = false;
        QByteArray status;               // "OK", "NO", "BAD", or empty when the exchange failed
        QByteArray statusText;           // the server's text after the status
        QList<ImapResponse> untagged;
    };

    ImapConnection();
    ~ImapConnection();
    ImapConnection(const ImapConnection &) = delete;
    ImapConnection &operator=(const ImapConnection &) = delete;

    // Connects and logs in; false with error() set.
    bool open(const Settings &settings);
    // Sends one command (without its tag) and reads until its tagged reply.
    // A transport failure gives ok false and an empty status, with error().
    Result command(const QByteArray &command);

    QString error() const;

    // The last line the server sent during connect and login (tag removed).
    const QByteArray &lastServerLine() const;

private:
    // Before the transport: its constructor writes here when the library
    // cannot be loaded.
    QString m_loadError;
    std::unique_ptr<ImapTransport> m_transport; // null when the mail library cannot be loaded
};

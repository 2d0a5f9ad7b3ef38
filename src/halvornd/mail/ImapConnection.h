#pragma once

#include "halvornd/mail/ImapResponse.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

typedef void CURL;

// One logged-in IMAP session. libcurl connects (TLS, or STARTTLS on a plain
// port), verifies the server's certificate and logs in; the commands after
// that are written and read here, so literals in FETCH replies arrive whole.
// The password goes to libcurl only: it is never kept, logged or shown.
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

    QString error() const { return m_error; }

    // The last line the server sent during connect and login (tag removed).
    const QByteArray &lastServerLine() const { return m_lastServerLine; }

private:
    static int debugCallback(CURL *, int type, char *data, size_t size, void *self);
    bool sendAll(const QByteArray &bytes);
    bool fill();
    bool waitSocket(bool forWrite);
    std::optional<QByteArray> takeResponse();
    qint64 remainingMs() const;

    CURL *m_curl = nullptr;
    QByteArray m_buffer;
    QByteArray m_lastServerLine;
    QString m_error;
    QElapsedTimer m_clock;
    qint64 m_totalMs = 30000;
    int m_tag = 0;
    bool m_loggedIn = false;
};

#pragma once

#include "halvornd/mail/ImapTransport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <optional>

typedef void CURL;

// The IMAP session of the mail library over libcurl: libcurl connects (TLS,
// or STARTTLS on a plain port), verifies the server's certificate and logs
// in; the commands after that are written and read here, so literals in
// FETCH replies arrive whole. The password goes to libcurl only.
class CurlImapTransport : public ImapTransport
{
public:
    CurlImapTransport();
    ~CurlImapTransport() override;
    CurlImapTransport(const CurlImapTransport &) = delete;
    CurlImapTransport &operator=(const CurlImapTransport &) = delete;

    bool open(const ImapConnection::Settings &settings) override;
    ImapConnection::Result command(const QByteArray &command) override;
    QString error() const override { return m_error; }
    const QByteArray &lastServerLine() const override { return m_lastServerLine; }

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

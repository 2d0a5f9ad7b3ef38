#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The blocking exchange: one HTTP request through libcurl on the calling
// thread, which waits until the reply has arrived or the transfer failed.
// A transfer that stays idle (no byte moving) for the idle time fails. The
// status code is not reported: callers judge a reply by its body.
class TeamsHttp
{
public:
    struct Request
    {
        QByteArray method = "GET";
        QString url;
        QList<QPair<QByteArray, QByteArray>> headers;
        std::optional<QByteArray> body;
    };

    struct Reply
    {
        std::optional<QString> error; // the transport error's description
        QByteArray body;
    };

    explicit TeamsHttp(int idleTimeoutSeconds);

    Reply send(const Request &request) const;

private:
    int m_idleTimeoutSeconds;
};

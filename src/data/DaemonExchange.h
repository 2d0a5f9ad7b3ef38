#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// One request line to a daemon's socket and its reply bytes, shared by the
// halvornd and halvorn-bridge clients. A failure leaves one console line,
// tagged with the client's component name.
class DaemonExchange
{
public:
    struct Console {
        QString tag;            // "[HalvornClient] "
        QString connectFailure; // text before the system's reason for a failed connect
    };

    // The reply, or nothing when the exchange failed or the reply is not
    // UTF-8. A read error ends the reply silently: what arrived until then
    // counts as the reply.
    // When a server was said to be starting (expectServer) and nobody
    // listens on its socket yet, the exchange waits for it to listen, within
    // the timeout, off the main thread only.
    // An exchange that failed after the request may have reached the server
    // (a time-out, a connection lost after sending) tells the calling
    // thread's HalvornWriteScope, when one is open: the server may still
    // carry the request out; so is `unanswered`, when given. `timedOut`, when
    // given, tells whether the server held the request past the timeout
    // without a word.
    static std::optional<QByteArray> send(const QString &socketPath, const QByteArray &request,
                                          std::chrono::milliseconds timeout, const Console &console,
                                          bool *unanswered = nullptr, bool *timedOut = nullptr);

    // The server of `socketPath` was just started: until it first accepts a
    // connection, or `within` has passed, exchanges that find no listener
    // wait for it instead of failing at once. So a screen that asks while the
    // daemon starts gets its answer, not an empty page. Zero forgets it.
    static void expectServer(const QString &socketPath, std::chrono::milliseconds within);
};

#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

// The outcome of one request/reply exchange over a Unix socket.
struct UnixSocketResult
{
    // Where an exchange failed, so callers can word their own log lines.
    enum class Failure { None, Path, Socket, Connect, Send, Receive, Timeout, NoReply };

    bool ok = false;
    QByteArray reply;   // on failure: whatever arrived before it
    QString error;      // readable reason, with the system's text where there is one
    Failure failure = Failure::None;
};

// One-shot client of the daemons' sockets: connect (AF_UNIX stream), write the
// whole request, shut down the sending side, read to end of stream. Each call
// opens and closes its own connection, so calls may run on any thread at once.
// Never raises SIGPIPE.
class UnixSocketClient
{
public:
    // The whole exchange (connect, write, read) is bounded by `timeout`; an
    // exchange that runs out of time is a failed one. A peer that closes
    // without sending a byte is a failure too.
    static UnixSocketResult exchange(const QString &socketPath, const QByteArray &request,
                                     std::chrono::milliseconds timeout);

    // As above, with a shorter bound for the connect step alone.
    static UnixSocketResult exchange(const QString &socketPath, const QByteArray &request,
                                     std::chrono::milliseconds connectTimeout,
                                     std::chrono::milliseconds timeout);

    // Largest path (in bytes of its local encoding) that fits a socket address.
    static qsizetype maxPathLength();

    // Whether a request that failed this way may have reached the server
    // (it was connected when the exchange failed), so that the server may
    // still act on it.
    static bool mayHaveArrived(UnixSocketResult::Failure failure);

    // For tests: a hook called with the socket path and the request bytes at
    // the start of every exchange, on the exchange's thread, before it
    // connects and before its time limit starts. A test uses it to act at a
    // point of its own on the client's request path (say, to stop the daemon
    // just before a given request reaches it). Null: none. Returns once no
    // call of the previous hook is still running.
    static void setBeforeExchangeHookForTests(
        std::function<void(const QString &socketPath, const QByteArray &request)> hook);
};

/*
 * Sends one request line over a Unix socket and sorts the outcome into a reply, a console line and
 * the caller's flags. expectServer notes a deadline per socket path in a table shared by the
 * threads; the exchange loop consults it after a failed connect and removes it once the server has
 * taken a connection. Only a failed connect is tried again: nothing was sent by then, so a request
 * cannot be carried out twice.
 */
#include "data/DaemonExchange.h"

#include "data/HalvornWriteScope.h"
#include "data/SocketReplyText.h"
#include "platform/UnixSocketClient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Servers said to be starting, by socket path: until when to wait for them.
struct ExpectedServers
{
    std::mutex lock;
    QHash<QString, Clock::time_point> until;
};

ExpectedServers &expectedServers()
{
    static ExpectedServers servers;
    return servers;
}

std::optional<Clock::time_point> expectedUntil(const QString &socketPath)
{
    ExpectedServers &e = expectedServers();
    std::lock_guard guard(e.lock);
    // Paths are cleaned on every access to the table, so "/run//a.sock" and "/run/a.sock" share
    // one entry.
    const auto it = e.until.constFind(QDir::cleanPath(socketPath));
    if (it == e.until.constEnd())
        return std::nullopt;
    return *it;
}

void serverAnswered(const QString &socketPath)
{
    ExpectedServers &e = expectedServers();
    std::lock_guard guard(e.lock);
    e.until.remove(QDir::cleanPath(socketPath));
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object no thread counts as the main one, and waiting is allowed.
    return app && QThread::currentThread() == app->thread();
}

// How often a waiting exchange looks for the starting server's socket.
constexpr auto listenPoll = std::chrono::milliseconds(20);

UnixSocketResult exchangeWaitingForStart(const QString &socketPath, const QByteArray &line,
                                         std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The sleep below can overrun and leave zero or less, so an attempt gets at least 1 ms.
        UnixSocketResult result = UnixSocketClient::exchange(socketPath, line, std::max(left, std::chrono::milliseconds(1)));
        if (result.failure != UnixSocketResult::Failure::Connect) {
            // These two failures happen before any connection and say nothing about the server.
            // Other outcomes, a time-out included, count as a sign that it listens, and later
            // exchanges stop waiting for it.
            if (result.failure != UnixSocketResult::Failure::Path && result.failure != UnixSocketResult::Failure::Socket)
                serverAnswered(socketPath);
            return result;
        }
        // Nobody listens: wait while the server is expected, never on the
        // main thread (the window must not stop answering).
        const auto expected = expectedUntil(socketPath);
        // The earlier bound wins, and a sleep that would reach it is not begun: with 5 s of
        // timeout and a server expected for 2 s from now, the last attempt starts after at most
        // about 1.98 s.
        if (!expected || onMainThread() || Clock::now() + listenPoll >= std::min(*expected, deadline))
            return result;
        std::this_thread::sleep_for(listenPoll);
    }
}

} // namespace

void DaemonExchange::expectServer(const QString &socketPath, std::chrono::milliseconds within)
{
    ExpectedServers &e = expectedServers();
    std::lock_guard guard(e.lock);
    // A later call for the same path replaces the earlier deadline, whether that makes it longer
    // or shorter.
    if (within.count() <= 0)
        e.until.remove(QDir::cleanPath(socketPath));
    else
        e.until.insert(QDir::cleanPath(socketPath), Clock::now() + within);
}

std::optional<QByteArray> DaemonExchange::send(const QString &socketPath, const QByteArray &request,
                                               std::chrono::milliseconds timeout, const Console &console,
                                               bool *unanswered, bool *timedOut)
{
    // Cleared up front, so that a success or any other failure leaves both flags false.
    if (unanswered)
        *unanswered = false;
    if (timedOut)
        *timedOut = false;
    const UnixSocketResult result = exchangeWaitingForStart(socketPath, request + '\n', timeout);
    if (!result.ok) {
        QString line;
        switch (result.failure) {
        case UnixSocketResult::Failure::Socket:
            line = QStringLiteral("Failed to create socket");
            break;
        case UnixSocketResult::Failure::Path:
            // The whole reason ("Socket path is too long ..."): it names no
            // system error to pick out.
            line = console.connectFailure + result.error;
            break;
        case UnixSocketResult::Failure::Connect:
            line = console.connectFailure + SocketReplyText::systemText(result.error);
            break;
        case UnixSocketResult::Failure::Send:
            line = QStringLiteral("Failed to send data");
            break;
        case UnixSocketResult::Failure::Timeout:
            line = result.error;
            // A partial reply means that the server did speak, so only an empty one sets the flag.
            if (timedOut)
                *timedOut = result.reply.isEmpty();
            break;
        default:
            break;
        }
        if (!line.isEmpty())
            qInfo().noquote() << console.tag + line;
        if (UnixSocketClient::mayHaveArrived(result.failure) && result.reply.isEmpty()) {
            HalvornWriteScope::noteUnanswered();
            if (unanswered)
                *unanswered = true;
        }
        // Bytes that came before a read error go on as the reply; those that came before a
        // time-out are dropped.
        if (result.failure != UnixSocketResult::Failure::Receive || result.reply.isEmpty())
            return std::nullopt;
    }
    if (!SocketReplyText::isValidUtf8(result.reply))
        return std::nullopt;
    return result.reply;
}

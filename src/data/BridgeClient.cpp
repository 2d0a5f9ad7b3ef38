#include "data/BridgeClient.h"

#include "data/HalvornRequest.h"
#include "data/SocketReplyText.h"
#include "platform/UnixSocketClient.h"

#include <QDebug>
#include <QDir>

#include <atomic>

namespace {

std::atomic<qint64> g_timeoutMs{75000};

void log(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace

QString BridgeClient::socketPath()
{
    return QDir::homePath() + QStringLiteral("/.cache/halvorn/halvorn-bridge.sock");
}

std::chrono::milliseconds BridgeClient::timeout()
{
    return std::chrono::milliseconds(g_timeoutMs.load());
}

void BridgeClient::setTimeout(std::chrono::milliseconds timeout)
{
    g_timeoutMs.store(timeout.count());
}

std::optional<QByteArray> BridgeClient::sendToSocket(const QByteArray &request)
{
    const UnixSocketResult result =
        UnixSocketClient::exchange(socketPath(), request + '\n', timeout());
    if (!result.ok) {
        switch (result.failure) {
        case UnixSocketResult::Failure::Socket:
            log(QStringLiteral("[BridgeClient] Failed to create socket"));
            break;
        case UnixSocketResult::Failure::Path:
        case UnixSocketResult::Failure::Connect:
            log(QStringLiteral("[BridgeClient] Failed to connect: ") + SocketReplyText::systemText(result.error));
            break;
        case UnixSocketResult::Failure::Send:
            log(QStringLiteral("[BridgeClient] Failed to send data"));
            break;
        case UnixSocketResult::Failure::Timeout:
            log(QStringLiteral("[BridgeClient] ") + result.error);
            break;
        default:
            break;
        }
        if (result.failure != UnixSocketResult::Failure::Receive || result.reply.isEmpty())
            return std::nullopt;
    }
    if (!SocketReplyText::isValidUtf8(result.reply))
        return std::nullopt;
    return result.reply;
}

std::optional<QJsonObject> BridgeClient::query(const QString &module, const QString &cmd,
                                               const std::optional<QJsonObject> &params)
{
    const auto reply = sendToSocket(HalvornRequest{module, cmd, params}.toJson());
    if (!reply)
        return std::nullopt;
    auto object = SocketReplyText::object(*reply);
    if (!object)
        log(QStringLiteral("[BridgeClient] Failed to parse response"));
    return object;
}

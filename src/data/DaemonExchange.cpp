#include "data/DaemonExchange.h"

#include "data/SocketReplyText.h"
#include "platform/UnixSocketClient.h"

#include <QDebug>

std::optional<QByteArray> DaemonExchange::send(const QString &socketPath, const QByteArray &request,
                                               std::chrono::milliseconds timeout, const Console &console)
{
    const UnixSocketResult result = UnixSocketClient::exchange(socketPath, request + '\n', timeout);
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
            break;
        default:
            break;
        }
        if (!line.isEmpty())
            qInfo().noquote() << console.tag + line;
        if (result.failure != UnixSocketResult::Failure::Receive || result.reply.isEmpty())
            return std::nullopt;
    }
    if (!SocketReplyText::isValidUtf8(result.reply))
        return std::nullopt;
    return result.reply;
}

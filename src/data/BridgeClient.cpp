#include "data/BridgeClient.h"

#include "data/DaemonExchange.h"
#include "data/HalvornRequest.h"
#include "data/InfoLog.h"
#include "data/SocketReplyText.h"

#include <QDebug>
#include <QDir>

#include <atomic>

namespace {

std::atomic<qint64> g_bridgeTimeoutMs{75000};

using InfoLog::log;

} // namespace

QString BridgeClient::socketPath()
{
    return QDir::homePath() + QStringLiteral("/.cache/halvorn/halvorn-bridge.sock");
}

std::chrono::milliseconds BridgeClient::timeout()
{
    return std::chrono::milliseconds(g_bridgeTimeoutMs.load());
}

void BridgeClient::setTimeout(std::chrono::milliseconds timeout)
{
    g_bridgeTimeoutMs.store(timeout.count());
}

std::optional<QJsonObject> BridgeClient::query(const QString &module, const QString &cmd,
                                               const std::optional<QJsonObject> &params)
{
    return query(HalvornRequest{module, cmd, params});
}

std::optional<QJsonObject> BridgeClient::query(const HalvornRequest &request)
{
    // Inside a write scope the request carries its id, by which the bridge
    // makes a change sent again after a time-out only once.
    const auto reply = DaemonExchange::send(socketPath(), request.toHalvornJson(), request.timeLimit.value_or(timeout()),
                                            {QStringLiteral("[BridgeClient] "), QStringLiteral("Failed to connect: ")});
    if (!reply)
        return std::nullopt;
    auto object = SocketReplyText::object(*reply);
    if (!object)
        log(QStringLiteral("[BridgeClient] Failed to parse response"));
    return object;
}

#include "data/BridgeClient.h"

#include "data/BridgeSilence.h"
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
    // A bridge that left a request unanswered is not waited on again until
    // it answers: each page beside it shows what it has at once.
    const QString path = socketPath();
    if (BridgeSilence::isSilent(path)) {
        log(QStringLiteral("[BridgeClient] Not sent: the bridge has not answered since a request timed out"));
        return std::nullopt;
    }
    // Inside a write scope the request carries its id, by which the bridge
    // makes a change sent again after a time-out only once.
    bool timedOut = false;
    const auto reply = DaemonExchange::send(path, request.toHalvornJson(), request.timeLimit.value_or(timeout()),
                                            {QStringLiteral("[BridgeClient] "), QStringLiteral("Failed to connect: ")},
                                            nullptr, &timedOut);
    if (!reply) {
        if (timedOut)
            BridgeSilence::markSilent(path);
        return std::nullopt;
    }
    BridgeSilence::answered(path);
    auto object = SocketReplyText::object(*reply);
    if (!object)
        log(QStringLiteral("[BridgeClient] Failed to parse response"));
    return object;
}

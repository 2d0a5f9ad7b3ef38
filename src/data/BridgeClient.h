#pragma once

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

// The client of halvorn-bridge's socket ~/.cache/halvorn/halvorn-bridge.sock:
// the same one-request-per-connection exchange as HalvornClient, bounded by
// its own time limit (75 s unless changed), handing back the whole reply
// object so callers read "success", "data" and "error" themselves.
class BridgeClient
{
public:
    static QString socketPath();
    static std::chrono::milliseconds timeout();
    static void setTimeout(std::chrono::milliseconds timeout);

    static std::optional<QJsonObject> query(const QString &module, const QString &cmd,
                                            const std::optional<QJsonObject> &params = std::nullopt);

private:
    static std::optional<QByteArray> sendToSocket(const QByteArray &request);
};

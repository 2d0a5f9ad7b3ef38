#pragma once

#include "data/HalvornRequest.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

// The client of halvorn-bridge's socket ~/.cache/halvorn/halvorn-bridge.sock:
// the same one-request-per-connection exchange as HalvornClient, bounded by
// the request's own time limit or else the client's usual one (75 s; a
// ClientTimeLimitScope may change it while it lives), handing back the whole
// reply object so callers read "success", "data" and "error" themselves.
class BridgeClient
{
public:
    static QString socketPath();
    static std::chrono::milliseconds timeout();

    static std::optional<QJsonObject> query(const QString &module, const QString &cmd,
                                            const std::optional<QJsonObject> &params = std::nullopt);
    static std::optional<QJsonObject> query(const HalvornRequest &request);

private:
    friend class ClientTimeLimitScope;
    static void setTimeout(std::chrono::milliseconds timeout);
};

/*
 * Sends one request to halvornd and sorts the outcome into a Reply. No usable reply leaves it as
 * constructed, a success fills in the data, and a refusal fills in the error text and logs it.
 */
#include "checklists/ChecklistExchange.h"

#include "data/DaemonExchange.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/InfoLog.h"
#include "data/SocketReplyText.h"

ChecklistExchange::Reply ChecklistExchange::query(const QString &module, const QString &cmd,
                                                  const std::optional<QJsonObject> &params)
{
    Reply result;
    const HalvornRequest request{module, cmd, params};
    const auto bytes = DaemonExchange::send(HalvornClient::socketPath(), request.toHalvornJson(), HalvornClient::timeout(),
                                            {QStringLiteral("[HalvornClient] "),
                                             QStringLiteral("Failed to connect to socket: ")});
    const auto reply = bytes ? SocketReplyText::object(*bytes) : std::nullopt;
    // Covers both a failed exchange and bytes that do not parse as an object; `answered` stays
    // false for either.
    if (!reply)
        return result;
    result.answered = true;
    const QJsonValue success = reply->value(QStringLiteral("success"));
    // Only a JSON true counts as success; the number 1 or the string "true" is handled as a
    // refusal. A success without "data" returns answered, with no data and no error.
    if (success.isBool() && success.toBool()) {
        if (reply->contains(QStringLiteral("data")))
            result.data = reply->value(QStringLiteral("data"));
        return result;
    }
    const QJsonValue error = reply->value(QStringLiteral("error"));
    if (error.isString()) {
        result.error = error.toString();
        InfoLog::log(QStringLiteral("[HalvornClient] query failed: module=%1, cmd=%2, error=%3")
                         .arg(module, cmd, result.error));
    }
    return result;
}

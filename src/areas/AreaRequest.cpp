/*
 * Sends one command to halvornd and sorts the outcome into a Reply: no answer, an unreadable
 * answer, a refusal or a success.
 */
#include "areas/AreaRequest.h"

#include "data/DaemonExchange.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/SocketReplyText.h"

AreaRequest::Reply AreaRequest::send(const QString &module, const QString &cmd, const std::optional<QJsonObject> &params)
{
    Reply reply;
    const HalvornRequest request{module, cmd, params};
    // The exchange reports through the last argument whether the request went unanswered, so the
    // flag survives the early return below.
    const auto bytes = DaemonExchange::send(HalvornClient::socketPath(), request.toHalvornJson(), HalvornClient::timeout(),
                                            {QStringLiteral("[AreaRequest] "), QStringLiteral("cannot reach halvornd: ")},
                                            &reply.unanswered);
    if (!bytes) {
        reply.error = QStringLiteral("halvornd did not answer");
        return reply;
    }
    const auto parsed = SocketReplyText::object(*bytes);
    if (!parsed) {
        reply.error = QStringLiteral("halvornd sent a reply that is not JSON");
        return reply;
    }
    const QJsonObject &object = *parsed;
    // A missing or non-boolean success value counts as a refusal.
    reply.ok = object.value(QStringLiteral("success")).toBool(false);
    reply.data = object.value(QStringLiteral("data"));
    if (!reply.ok) {
        reply.error = object.value(QStringLiteral("error")).toString();
        // Ensures that a failed reply carries some error text for callers to show.
        if (reply.error.isEmpty())
            reply.error = QStringLiteral("halvornd refused the request");
    }
    return reply;
}

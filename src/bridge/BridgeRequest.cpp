/*
 * Turns request text into a BridgeRequest and a BridgeRequest back into JSON. Decoding checks in a
 * fixed order and stops at the first failure, which decides the message a request with several
 * faults gets: the id's length on the raw text, the syntax, the top level, then module, cmd,
 * request_id and params.
 */
#include "bridge/BridgeRequest.h"

#include "platform/RequestLedger.h"

#include <QJsonDocument>
#include <QJsonParseError>

std::optional<BridgeRequest> BridgeRequest::decode(const QByteArray &text, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<BridgeRequest> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    // Built before parsing, because the check on the raw text and the one on the decoded id both
    // answer with it.
    const QString idTooLong = QStringLiteral("\"request_id\" is longer than %1 bytes").arg(RequestLedger::maxIdBytes);
    if (RequestLedger::idSurelyTooLong(text))
        return fail(idTooLong);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const QString why = parseError.error == QJsonParseError::IllegalNumber
            ? QStringLiteral("Unsupported type")
            : parseError.errorString();
        return fail(QStringLiteral("%1 at offset %2").arg(why).arg(parseError.offset));
    }
    if (!document.isObject())
        return fail(QStringLiteral("expected a JSON object at the top level"));

    const QJsonObject object = document.object();
    const QJsonValue module = object.value(QStringLiteral("module"));
    const QJsonValue cmd = object.value(QStringLiteral("cmd"));
    // Only an absent key is undefined; a JSON null is present and so reported as not a string.
    if (!module.isString())
        return fail(module.isUndefined() ? QStringLiteral("key \"module\" not found")
                                         : QStringLiteral("\"module\" is not a string"));
    if (!cmd.isString())
        return fail(cmd.isUndefined() ? QStringLiteral("key \"cmd\" not found")
                                      : QStringLiteral("\"cmd\" is not a string"));

    BridgeRequest request;
    request.module = module.toString();
    request.cmd = cmd.toString();
    // toString gives an empty string for a number or another kind, so such an id counts as none
    // instead of failing the request.
    request.requestId = object.value(QStringLiteral("request_id")).toString();
    if (!RequestLedger::acceptsId(request.requestId))
        return fail(idTooLong);
    const QJsonValue params = object.value(QStringLiteral("params"));
    if (params.isObject())
        request.params = params.toObject();
    else if (!params.isUndefined() && !params.isNull())
        return fail(QStringLiteral("\"params\" is not an object"));
    return request;
}

QJsonObject BridgeRequest::toJson() const
{
    // The request_id is not written, so decoding this object again gives an empty id.
    QJsonObject object{{QStringLiteral("module"), module}, {QStringLiteral("cmd"), cmd}};
    if (params)
        object.insert(QStringLiteral("params"), *params);
    return object;
}

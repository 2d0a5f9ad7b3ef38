/*
 * Builds success and failure replies stamped with the current time and renders them as JSON text.
 * The optional data and error decide which keys appear, and a hand-built text stands in when the
 * writer gives none.
 */
#include "bridge/BridgeResponse.h"

#include "bridge/JsonWriter.h"
#include "platform/JsonString.h"

#include <QDateTime>

BridgeResponse BridgeResponse::ok(const QString &module, const QJsonValue &data)
{
    BridgeResponse response;
    response.success = true;
    response.module = module;
    response.data = data;
    response.timestamp = QDateTime::currentSecsSinceEpoch();
    return response;
}

BridgeResponse BridgeResponse::failure(const QString &module, const QString &message)
{
    BridgeResponse response;
    response.module = module;
    response.error = message;
    response.timestamp = QDateTime::currentSecsSinceEpoch();
    return response;
}

QByteArray BridgeResponse::toJSON() const
{
    QJsonObject object{{QStringLiteral("success"), success},
                       {QStringLiteral("module"), module},
                       {QStringLiteral("timestamp"), timestamp}};
    // Tests presence, not content: a JSON null passed to ok still yields a "data" key.
    if (data)
        object.insert(QStringLiteral("data"), *data);
    if (error)
        object.insert(QStringLiteral("error"), *error);
    QString why;
    if (const auto text = JsonWriter::write(object, &why))
        return *text;
    // Put together by hand because the writer has just failed; it carries no module or timestamp.
    QByteArray fallback = "{\"success\":false,\"error\":";
    JsonString::append(fallback, QStringLiteral("encoding failed: ") + why);
    fallback += "}";
    return fallback;
}

/*
 * Sends one JSON request over a Unix socket and sorts the outcome into a Reply. Failures are
 * returned, not thrown: callers look at reachable first, then at success, and find the reason in
 * error.
 */
#include "halvornd/server/BridgeLink.h"

#include "platform/UnixSocketClient.h"

#include <QJsonDocument>
#include <QJsonParseError>

BridgeLink::BridgeLink(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
}

QString BridgeLink::socketPathIn(const QString &cacheDir)
{
    return cacheDir + QStringLiteral("/halvorn-bridge.sock");
}

BridgeLink::Reply BridgeLink::request(const QString &module, const QString &cmd, const QJsonObject &params) const
{
    QJsonObject envelope{{QStringLiteral("module"), module}, {QStringLiteral("cmd"), cmd}};
    if (!params.isEmpty())
        envelope.insert(QStringLiteral("params"), params);
    // Compact JSON contains no raw line feed, so the one appended here is the only one and ends
    // the request.
    const QByteArray bytes = QJsonDocument(envelope).toJson(QJsonDocument::Compact) + '\n';

    // Starts as not reachable, and both early returns leave it so: a reply that cannot be parsed
    // counts like no reply.
    Reply reply;
    const UnixSocketResult result = UnixSocketClient::exchange(m_socketPath, bytes, connectTimeout, timeout);
    if (!result.ok) {
        reply.error = QStringLiteral("halvorn-bridge is not reachable: %1").arg(result.error);
        return reply;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(result.reply.trimmed(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        reply.error = QStringLiteral("halvorn-bridge sent a reply that is not a JSON object");
        return reply;
    }
    const QJsonObject object = doc.object();
    reply.reachable = true;
    // A missing success, or one that is not a boolean, counts as a refusal.
    reply.success = object.value(QStringLiteral("success")).toBool(false);
    reply.data = object.value(QStringLiteral("data"));
    if (!reply.success) {
        const QJsonValue error = object.value(QStringLiteral("error"));
        reply.error = error.isString() ? error.toString() : QStringLiteral("halvorn-bridge refused the request");
    }
    return reply;
}

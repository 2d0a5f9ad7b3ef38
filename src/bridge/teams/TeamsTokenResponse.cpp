/*
 * Decodes a token reply, giving nothing when a required field is missing or a field has the wrong
 * type, so the caller can try the body as an error.
 */
#include "bridge/teams/TeamsTokenResponse.h"

#include "bridge/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<TeamsTokenResponse> TeamsTokenResponse::decode(const QByteArray &body)
{
    // Input that is not a JSON object becomes an empty object and fails the checks below.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue access = object.value(QStringLiteral("access_token"));
    const QJsonValue refresh = object.value(QStringLiteral("refresh_token"));
    const QJsonValue expiresIn = object.value(QStringLiteral("expires_in"));
    const QJsonValue tokenType = object.value(QStringLiteral("token_type"));
    if (!access.isString() || !JsonWriter::isInteger(expiresIn) || !tokenType.isString())
        return std::nullopt;
    // Absent and null both leave refreshToken unset.
    if (!refresh.isUndefined() && !refresh.isNull() && !refresh.isString())
        return std::nullopt;
    TeamsTokenResponse token;
    token.accessToken = access.toString();
    if (refresh.isString())
        token.refreshToken = refresh.toString();
    token.expiresIn = expiresIn.toInteger();
    token.tokenType = tokenType.toString();
    return token;
}

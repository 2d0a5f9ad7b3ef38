/*
 * Decodes an OAuth error body, giving nothing unless "error" is a string.
 */
#include "bridge/teams/TeamsTokenError.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<TeamsTokenError> TeamsTokenError::decode(const QByteArray &body)
{
    // Malformed JSON or a top-level array gives an empty object, which then fails the check on
    // "error".
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    const QJsonValue description = object.value(QStringLiteral("error_description"));
    if (!error.isString())
        return std::nullopt;
    // A null description counts as absent.
    if (!description.isUndefined() && !description.isNull() && !description.isString())
        return std::nullopt;
    TeamsTokenError result;
    result.error = error.toString();
    if (description.isString())
        result.description = description.toString();
    return result;
}

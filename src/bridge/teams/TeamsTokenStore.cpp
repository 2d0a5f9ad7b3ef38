/*
 * Keeps both tokens of a client id in one compact JSON secret, so they are written and removed
 * together.
 */
#include "bridge/teams/TeamsTokenStore.h"

#include "bridge/SecretStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kService = QStringLiteral("halvorn-teams");
const QString kAccess = QStringLiteral("access_token");
const QString kRefresh = QStringLiteral("refresh_token");
}

TeamsTokenStore::Tokens TeamsTokenStore::load(const QString &clientId)
{
    Tokens tokens;
    const std::optional<QString> secret = SecretStore::genericPassword(kService, clientId);
    if (!secret)
        return tokens;
    // A secret that is not a JSON object reads as an empty one, leaving both tokens unset.
    const QJsonObject object = QJsonDocument::fromJson(secret->toUtf8()).object();
    if (object.value(kAccess).isString())
        tokens.accessToken = object.value(kAccess).toString();
    if (object.value(kRefresh).isString())
        tokens.refreshToken = object.value(kRefresh).toString();
    return tokens;
}

bool TeamsTokenStore::save(const QString &clientId, const Tokens &tokens, QString *error)
{
    if (!tokens.accessToken && !tokens.refreshToken) {
        clear(clientId);
        return true;
    }
    // The secret is built from `tokens` alone and nothing stored earlier is merged in, so a caller
    // that wants to keep the refresh token must pass it again. An absent token gets no key, which
    // load reads as unset.
    QJsonObject object;
    if (tokens.accessToken)
        object.insert(kAccess, *tokens.accessToken);
    if (tokens.refreshToken)
        object.insert(kRefresh, *tokens.refreshToken);
    const QString secret = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QString why;
    if (SecretStore::storeGenericPassword(kService, clientId, secret, &why))
        return true;
    // `error` may be null when the caller does not want the reason.
    if (error)
        *error = why.isEmpty() ? QStringLiteral("the Secret Service did not store the item") : why;
    return false;
}

void TeamsTokenStore::clear(const QString &clientId)
{
    SecretStore::clearGenericPassword(kService, clientId);
}

/*
 * Builds the OAuth form requests and sends them through the shared TeamsHttp. The three public
 * methods differ only in path and fields; postForm encodes the fields, joins them and posts them
 * to the base address. Replies go back unread, so judging them, waiting and repeating are left to
 * the caller. The TeamsHttp is held by reference and must outlive this object.
 */
#include "bridge/teams/TeamsIdentityClient.h"

#include <QUrl>

// Blank-separated, as OAuth 2.0 expects. offline_access is the scope that asks for a refresh
// token, without which refresh() would have nothing to send.
const QString TeamsIdentityClient::scopes = QStringLiteral("Chat.Read User.Read offline_access");

TeamsIdentityClient::TeamsIdentityClient(const TeamsHttp &http, QString authBaseUrl)
    : m_http(http)
    , m_authBaseUrl(std::move(authBaseUrl))
{
}

TeamsHttp::Reply TeamsIdentityClient::requestDeviceCode(const QString &clientId) const
{
    return postForm(QStringLiteral("/devicecode"), {
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("scope"), scopes},
    });
}

TeamsHttp::Reply TeamsIdentityClient::requestToken(const QString &clientId, const QString &deviceCode) const
{
    return postForm(QStringLiteral("/token"), {
        {QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:device_code")},
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("device_code"), deviceCode},
    });
}

TeamsHttp::Reply TeamsIdentityClient::refresh(const QString &clientId, const QString &refreshToken) const
{
    return postForm(QStringLiteral("/token"), {
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("scope"), scopes},
    });
}

TeamsHttp::Reply TeamsIdentityClient::postForm(const QString &path, const QList<QPair<QString, QString>> &fields) const
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        // The separator goes before each field but the first, giving for example
        // client_id=abc&scope=Chat.Read%20User.Read%20offline_access.
        if (!body.isEmpty())
            body += '&';
        // Unreserved characters stay, everything else (":" "&" "=" "+" and
        // blanks included) becomes a percent escape.
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    TeamsHttp::Request request;
    request.method = "POST";
    request.url = m_authBaseUrl + path;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = body;
    return m_http.send(request);
}

#pragma once

#include "bridge/teams/TeamsHttp.h"

#include <QString>

// The three form requests to the identity platform's OAuth 2.0 endpoint:
// device code, device-code token and refresh. Every form value is
// percent-encoded, so a client id or token cannot add fields of its own.
class TeamsIdentityClient
{
public:
    TeamsIdentityClient(const TeamsHttp &http, QString authBaseUrl);

    static const QString scopes;

    TeamsHttp::Reply requestDeviceCode(const QString &clientId) const;
    TeamsHttp::Reply requestToken(const QString &clientId, const QString &deviceCode) const;
    TeamsHttp::Reply refresh(const QString &clientId, const QString &refreshToken) const;

private:
    TeamsHttp::Reply postForm(const QString &path, const QList<QPair<QString, QString>> &fields) const;

    const TeamsHttp &m_http;
    QString m_authBaseUrl;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A token from the identity platform: "access_token", "expires_in" and
// "token_type" required, "refresh_token" optional.
struct TeamsTokenResponse
{
    QString accessToken;
    std::optional<QString> refreshToken;
    qint64 expiresIn = 0; // seconds
    QString tokenType;

    static std::optional<TeamsTokenResponse> decode(const QByteArray &body);
};

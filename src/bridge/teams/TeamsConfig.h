#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The Teams sign-in as the provider keeps it. teams.json holds the client
// id, the token's expiry and the user's identity; the two tokens live in the
// Secret Service (TeamsTokenStore) and never in the file.
struct TeamsConfig
{
    QString clientId;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> tokenExpiry;
    std::optional<QString> userId;
    std::optional<QString> userDisplayName;
    std::optional<QString> userEmail;

    // Reads teams.json. A missing "client_id", a value of the wrong JSON
    // type or a malformed "token_expiry" makes the whole file unusable; null
    // optional values count as absent, unknown keys are ignored. Tokens
    // found in the file (written by hand) are read too.
    static std::optional<TeamsConfig> fromFileJson(const QByteArray &bytes, QString *error);

    // The file's text: pretty-printed with sorted keys and two-space
    // indentation, absent fields left out, and no tokens.
    QByteArray toFileJson() const;
};
